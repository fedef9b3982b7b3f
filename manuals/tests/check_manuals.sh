#!/bin/bash
# The built manuals: each opens as a PDF of at least one page with a title, and
# its text names every program of its family, in English and in French.
# Usage: check_manuals.sh DOC_FOLDER
set -u
dir=$1
# PDF file | programs its text must name
cases=(
  "Control panel and loader (EN).pdf|qir Loader qir_simlogger"
  "Panneau de commande et chargeur (FR).pdf|qir Loader qir_simlogger"
  "Small loggers (EN).pdf|qirta_set_up qirsu_set_up qirpeb_set_up qirta_reader qirsu_reader qirpeb_reader qirta_online qirsu_online qirpeb_online QirKoda_reader QirKoda_tool"
  "Petits enregistreurs (FR).pdf|qirta_set_up qirsu_set_up qirpeb_set_up qirta_reader qirsu_reader qirpeb_reader qirta_online qirsu_online qirpeb_online QirKoda_reader QirKoda_tool"
  "QirWe (EN).pdf|qirwe_set_up qirwe_reader qirwe_online"
  "QirWe (FR).pdf|qirwe_set_up qirwe_reader qirwe_online"
  "QirXa and shock set-up (EN).pdf|qirxa_set_up qirxa_online qirta_shock"
  "QirXa et réglage des chocs (FR).pdf|qirxa_set_up qirxa_online qirta_shock"
  "QirKa and Zeb (EN).pdf|qirka_set_up qirka_reader qirka_online qirka_format QirZeb_set_up QirZeb_reader"
  "QirKa et Zeb (FR).pdf|qirka_set_up qirka_reader qirka_online qirka_format QirZeb_set_up QirZeb_reader"
  "Viewer (EN).pdf|qir_viewer"
  "Visionneuse (FR).pdf|qir_viewer"
  "File tools (EN).pdf|qir2csv qir_cutter qir2mat qir_dtime qir_concat qir_resample qir_calc"
  "Outils de fichiers (FR).pdf|qir2csv qir_cutter qir2mat qir_dtime qir_concat qir_resample qir_calc"
)
fail=0
for c in "${cases[@]}"; do
  pdf="$dir/${c%%|*}"
  info=$(pdfinfo "$pdf" 2>&1) || { echo "FAIL: pdfinfo cannot read $pdf: $info"; fail=1; continue; }
  pages=$(sed -n 's/^Pages: *//p' <<<"$info")
  title=$(sed -n 's/^Title: *//p' <<<"$info")
  [ "${pages:-0}" -ge 1 ] || { echo "FAIL: $pdf has no pages"; fail=1; }
  [ -n "$title" ] || { echo "FAIL: $pdf has no title"; fail=1; }
  text=$(pdftotext -enc UTF-8 "$pdf" - 2>&1) || { echo "FAIL: pdftotext cannot read $pdf"; fail=1; continue; }
  for prog in ${c#*|}; do
    grep -qw -- "$prog" <<<"$text" || { echo "FAIL: $pdf does not name $prog"; fail=1; }
  done
done
# No other PDF lies there unchecked.
count=$(find "$dir" -maxdepth 1 -name '*.pdf' | wc -l)
[ "$count" -eq "${#cases[@]}" ] || { echo "FAIL: $count PDF files in $dir, ${#cases[@]} expected"; fail=1; }
[ $fail -eq 0 ] && echo "all ${#cases[@]} manuals read"
exit $fail
