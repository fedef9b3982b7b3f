#!/bin/bash
# The built manuals: 21 PDFs, one per family and language, each opens with a
# title and renders; in every language the manual of a family names each of
# its programs, and every program of the README's table is in one family; the
# family's picture list has a job for each program's main window (named after
# the program: <program> or <program>-<more>, starting the program itself),
# and each language's manual shows one of those pictures; no manual tells
# that the cutter's `count` counts records.
# Usage: check_manuals.sh DOC_FOLDER MANUALS_LIST MANUALS_SOURCE_FOLDER README
set -u
dir=$1 list=$2 src=$3 readme=$4
# family | programs whose main window the manual shows | programs it only names
families=(
  "panel|qir Loader|qir_simlogger"
  "small|qirta_set_up qirsu_set_up qirpeb_set_up qirta_reader qirsu_reader qirpeb_reader qirta_online qirsu_online qirpeb_online QirKoda_reader QirKoda_tool|"
  "qirwe|qirwe_set_up qirwe_reader qirwe_online|"
  "qirxa|qirxa_set_up qirxa_online qirta_shock|"
  "modular|qirka_set_up qirka_reader qirka_online qirka_format QirZeb_set_up QirZeb_reader|"
  "viewer|qir_viewer|"
  "tools|qir2csv qir_cutter qir2mat qir_dtime qir_concat qir_resample qir_calc|"
)
# The manuals the build makes: family | language | PDF file; one of each
# family in each language.
mapfile -t pdfs < <(grep -v '^$' "$list")
fail=0
bad() { echo "FAIL: $*"; fail=1; }
declare -A shown named

for f in "${families[@]}"; do
  IFS='|' read -r family windows others <<<"$f"
  shown[$family]=$windows
  named[$family]="$windows $others"
  for lang in de en fr; do
    n=$(grep -c "^$family|$lang|.* ($(tr a-z A-Z <<<"$lang"))\.pdf\$" "$list")
    [ "$n" = 1 ] || bad "$n manuals of $family in $lang in $list, 1 expected"
  done
done

# Every program of the README's table belongs to a family.
readme_programs=$(awk '/^\| `/ { p = 1 } p && !/^\|/ { exit } p' "$readme" | cut -d'|' -f2 | grep -o '`[A-Za-z0-9_]*`' | tr -d '`')
[ -n "$readme_programs" ] || bad "no program table in $readme"
for prog in $readme_programs; do
  grep -qw -- "$prog" <<<"${named[*]}" || bad "$prog of the README is in no manual's family"
done

for p in "${pdfs[@]}"; do
  IFS='|' read -r family lang name <<<"$p"
  pdf="$dir/$name"
  md="$src/$family.$lang.md"
  [ -f "$md" ] || { bad "$md does not exist"; continue; }
  info=$(pdfinfo "$pdf" 2>&1) || { bad "pdfinfo cannot read $pdf: $info"; continue; }
  pages=$(sed -n 's/^Pages: *//p' <<<"$info")
  title=$(sed -n 's/^Title: *//p' <<<"$info")
  [ "${pages:-0}" -ge 1 ] || bad "$pdf has no pages"
  [ -n "$title" ] || bad "$pdf has no title"
  pdftoppm -r 20 -f 1 -l 1 -png "$pdf" >/dev/null 2>&1 || bad "$pdf does not render"
  text=$(pdftotext -enc UTF-8 "$pdf" - 2>&1) || { bad "pdftotext cannot read $pdf"; continue; }
  for prog in ${named[$family]}; do
    grep -qw -- "$prog" <<<"$text" || bad "$name does not name $prog"
  done
  # The main window of each program, in this language's manual.
  for prog in ${shown[$family]}; do
    grep -qE "\]\(shots/$prog(-[A-Za-z0-9_.-]*)?\.png\)" "$md" || bad "$family.$lang.md shows no shots/$prog.png or shots/$prog-....png"
  done
  # A "<" before a letter outside code is taken for an HTML tag, and the
  # text after it is lost from the PDF: it is written "\<".
  html=$(awk '/^    |^\t/ {next} /^```/ {c = !c; next} !c { gsub(/`[^`]*`/, ""); if ($0 ~ /(^|[^\\])<[A-Za-z\/!?]/) print FILENAME ":" FNR ": " $0 }' "$md")
  [ -z "$html" ] || bad "text the PDF would lose as HTML: $html"
  # The cutter's count is the number of channels of the input file.
  flat=$(tr '\n' ' ' <"$md")
  grep -qiE "records per file|enregistrements par fichier|Datens(ä|ae)tze (pro|je) Datei" <<<"$flat" &&
    bad "$family.$lang.md speaks of records per file"
  grep -qiE '`count`[^.;]{0,80}\b(records?|enregistrements?|Datens(a|ä|ae)tz(e|es)?)\b' <<<"$flat" &&
    bad "$family.$lang.md calls count a number of records"
done

# The picture list of each family: a job for each program's main window that
# starts that program.
for f in "${families[@]}"; do
  IFS='|' read -r family windows _ <<<"$f"
  list="$src/shots/$family.list"
  [ -f "$list" ] || { bad "no picture list $list"; continue; }
  for prog in $windows; do
    grep -qE "^[[:space:]]*$prog(-[A-Za-z0-9_.-]*)?[[:space:]]*\|[^|]*\|[[:space:]]*$prog([[:space:]]|\$)" "$list" ||
      bad "$list has no job <$prog or $prog-...> | ... | $prog ..."
  done
done

# No other PDF lies there unchecked.
count=$(find "$dir" -maxdepth 1 -name '*.pdf' | wc -l)
[ "$count" -eq "${#pdfs[@]}" ] || bad "$count PDF files in $dir, ${#pdfs[@]} expected"
[ $fail -eq 0 ] && echo "all ${#pdfs[@]} manuals read"
exit $fail
