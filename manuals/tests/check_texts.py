#!/usr/bin/env python3
"""The built manuals read from the outside: pictures, headings, program names.

Usage: check_texts.py MANUALS_SOURCE README DOC_FOLDER MANUALS_LIST BUILD_DIR

Checked in each of the PDFs that MANUALS_LIST names (family|language|PDF):
- every picture is printed at most 160 pixels per inch (pdfimages -list), so
  the text of a window stays readable on paper;
- every "##" and "###" heading of the Markdown prints as a heading: some line
  of the PDF holding its text stands in a larger font than the body text
  (pdftotext -bbox-layout: the line's height over the page's usual one), also
  when the heading begins with inline code;
and in every manual and the README:
- every program a text names (a name in backticks, or the first word of a
  command line in a code block, that is written as the suite's programs are:
  qir..., Qir..._..., Loader) is built: a program in BUILD_DIR/bin, or a
  benchmark in BUILD_DIR/bench.
"""
import html
import os
import re
import statistics
import subprocess
import sys
import unicodedata

src, readme, doc, manuals_list, build = sys.argv[1:6]
MAX_PPI = 160
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


manuals = []  # (family, language, pdf path, md path)
with open(manuals_list, encoding="utf-8") as f:
    for line in f:
        if line.strip():
            family, lang, name = line.rstrip("\n").split("|")
            manuals.append((family, lang, os.path.join(doc, name), os.path.join(src, f"{family}.{lang}.md")))

# ---- pictures: at most 160 pixels per inch ----
for family, lang, pdf, _ in manuals:
    r = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True)
    if r.returncode != 0:
        check(False, f"pdfimages cannot read {pdf}: {r.stderr.strip()}")
        continue
    for row in r.stdout.splitlines()[2:]:
        f = row.split()
        page, width, height, xppi, yppi = f[0], f[3], f[4], int(f[12]), int(f[13])
        check(max(xppi, yppi) <= MAX_PPI,
              f"{os.path.basename(pdf)}, page {page}: a picture of {width} x {height} pixels printed at "
              f"{max(xppi, yppi)} pixels per inch (at most {MAX_PPI})")


# ---- headings print as headings ----
def plain(markdown):
    """The text a Markdown heading prints, without blanks (French spaces and
    line breaks differ between source and PDF)."""
    t = re.sub(r"\\(.)", r"\1", markdown)
    t = re.sub(r"[`*]", "", t)
    t = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", t)
    return squeeze(t)


def squeeze(text):
    # Ligatures (the PDF's "ﬁ") read as their letters.
    return re.sub(r"\s+", "", unicodedata.normalize("NFKC", text))


def headings(md):
    found, fenced = [], False
    with open(md, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                fenced = not fenced
            elif not fenced and re.match(r"#{2,3} ", line):
                found.append(line.split(" ", 1)[1].strip())
    return found


LINE = re.compile(r'<line xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">(.*?)</line>', re.S)
WORD = re.compile(r"<word[^>]*>(.*?)</word>", re.S)
for family, lang, pdf, md in manuals:
    if not os.path.exists(md) or not os.path.exists(pdf):
        continue
    r = subprocess.run(["pdftotext", "-bbox-layout", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True)
    if r.returncode != 0:
        check(False, f"pdftotext cannot read {pdf}")
        continue
    # (text without blanks, height relative to the page's usual line height)
    lines = []
    for page in r.stdout.split("<page ")[1:]:
        on_page = [(float(b) - float(a), "".join(html.unescape(w) for w in WORD.findall(body)))
                   for a, b, body in LINE.findall(page)]
        if not on_page:
            continue
        usual = statistics.median(h for h, _ in on_page)
        lines += [(squeeze(t), h / usual) for h, t in on_page]
    for heading in headings(md):
        want = plain(heading)
        sizes = [rel for t, rel in lines if t and want.startswith(t) and len(t) >= min(len(want), 12)]
        check(any(rel > 1.1 for rel in sizes),
              f"{os.path.basename(md)}: the heading '{heading}' prints as body text "
              f"(heights {[round(s, 2) for s in sizes]} of the usual line)")

# ---- every program named is built ----
PROGRAM = re.compile(r"^(qir|Loader|qir[0-9][A-Za-z0-9_]*|qir[a-z0-9]*_[A-Za-z0-9_]+|Qir[A-Z][A-Za-z0-9]*_[A-Za-z0-9_]+)$")


def named_programs(path):
    """(line number, name) of every program the text names."""
    found, fenced = [], False
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if line.startswith("```"):
                fenced = not fenced
                continue
            if fenced or line.startswith("    "):
                words = line.split()
                if words and PROGRAM.match(words[0]):
                    found.append((n, words[0]))
                if fenced:
                    continue
            for span in re.findall(r"`([^`\n]+)`", line):
                words = span.split()
                if words and PROGRAM.match(words[0]):
                    found.append((n, words[0]))
    return found


def built(name):
    return any(os.access(os.path.join(build, folder, name), os.X_OK) and
               os.path.isfile(os.path.join(build, folder, name)) for folder in ("bin", "bench"))


texts = sorted({md for _, _, _, md in manuals if os.path.exists(md)}) + [readme]
for path in texts:
    for n, name in named_programs(path):
        check(built(name), f"{os.path.basename(path)}:{n}: names the program {name}, which is not built")

for f in failures:
    print("FAIL:", f)
if not failures:
    print(f"{len(manuals)} manuals: pictures at most {MAX_PPI} ppi, headings as headings, every program named is built")
sys.exit(1 if failures else 0)
