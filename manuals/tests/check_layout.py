#!/usr/bin/env python3
"""The manual tool's page layout and pictures, on fixtures made here.

Usage: check_layout.py QIR_MANUAL_PDF WORK_FOLDER

Each paragraph of the fixture is made of one word repeated ("p0310w": section
03, paragraph 1; "p0392w" a list item), so the text of each page (pdftotext)
tells which paragraph its lines belong to. Checked: the contents give each
heading's page; a paragraph split over a page break keeps two lines on either
side; no heading is the last line of a page; a long table repeats its head on
every page it runs over and a short one stands on one page; a table row is
never broken over pages unless it is taller than a page; a picture is
never larger than its own size at 96 dpi nor wider than the text (in a list
item: than the text right of the item's indent), and its caption stands under
it on the same page; a picture that would print at more than 160 pixels per
inch fails the run with its name; a list leaves no item of one line alone on
either side of a page break; in a French manual « » : ; ! ? keep their word;
a heading that begins or goes on with code prints as large as the others; a
short code span is not split over two lines and its text reads as written; a
missing picture fails the run with its name.
"""
import os
import random
import re
import struct
import subprocess
import sys
import zlib

tool, work = sys.argv[1], sys.argv[2]
os.makedirs(os.path.join(work, "shots"), exist_ok=True)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def png(path, w, h):
    rows = b"".join(b"\x00" + bytes([40 + y % 200, 90, 160]) * w for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def run(md_name, text, *extra):
    md = os.path.join(work, md_name)
    pdf = md[:-3] + ".pdf"
    with open(md, "w", encoding="utf-8") as f:
        f.write(text)
    r = subprocess.run([tool, md, pdf, *extra], capture_output=True, text=True)
    return r, pdf


def pages_of(pdf):
    text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"], capture_output=True,
                          text=True, check=True).stdout
    # Each page ends with its footer line (title, "n / m") and a form feed.
    pages = [[l.strip() for l in p.split("\n") if l.strip()] for p in text.split("\f")]
    return [p[:-1] for p in pages if p]


# ---- the layout fixture: sections of paragraphs, list items, code, tables ----
# As wide as the text takes at 160 pixels per inch (170 mm), and one wider.
png(os.path.join(work, "shots", "wide.png"), 1060, 600)
png(os.path.join(work, "shots", "listed.png"), 1000, 560)
png(os.path.join(work, "shots", "toowide.png"), 1366, 768)
png(os.path.join(work, "shots", "small.png"), 300, 200)
random.seed(82)
md = ["# Layout fixture", "", "Introduction.", ""]
for s in range(40):
    md += [f"## Heading {s:02d}", ""]
    for p in range(random.randint(1, 4)):
        md += [" ".join([f"p{s:02d}{p}0w"] * random.randint(4, 70)), ""]
    kind = s % 7
    if kind == 2:
        md += ["- " + " ".join([f"p{s:02d}92w"] * 30), "- " + " ".join([f"p{s:02d}93w"] * 25), ""]
    if kind == 3:
        md += ["    code line " + f"c{s:02d}" for _ in range(5)] + [""]
    if kind in (4, 6):
        rows = 45 if s % 2 else 6
        md += ["| key | value |", "|---|---|"] + [f"| t{s:02d}r{r:02d} | {r} |" for r in range(rows)] + [""]
    if kind == 5:
        md += [f"![Caption {s:02d}](shots/{'wide' if s % 2 else 'small'}.png)", ""]
r, pdf = run("layout.en.md", "\n".join(md) + "\n", os.path.join(work, "shots"))
check(r.returncode == 0, f"the layout fixture: exit {r.returncode}: {r.stderr}")
pages = pages_of(pdf) if r.returncode == 0 else []
check(len(pages) > 5, f"{len(pages)} pages of the layout fixture")

para = re.compile(r"\b(p\d{4}w)\b")
where = {}  # paragraph -> {page: lines}
for n, lines in enumerate(pages):
    for line in lines:
        m = para.search(line)
        if m:
            where.setdefault(m.group(1), {}).setdefault(n, 0)
            where[m.group(1)][n] += 1
for p, on in where.items():
    if len(on) > 1:
        first, last = min(on), max(on)
        check(on[first] >= 2 and on[last] >= 2, f"paragraph {p} split {on[first]} / {on[last]} lines over pages")
# The contents list each heading with the page it stands on.
contents = {m.group(1): int(m.group(2)) for l in (pages[0] if pages else [])
            for m in [re.fullmatch(r"(Heading \d\d)\s+(\d+)", l)] if m}
check(len(contents) == 40, f"{len(contents)} headings in the contents")
for heading, page in contents.items():
    check(heading in pages[page - 1], f"{heading} not on page {page}, as the contents say")
for n, lines in enumerate(pages[:-1]):
    check(not re.fullmatch(r"Heading \d\d", lines[-1]), f"page {n + 1} ends with the heading '{lines[-1]}'")
for s in range(40):
    rows = {n for n, lines in enumerate(pages) for l in lines if re.match(rf"t{s:02d}r\d\d\b", l)}
    if not rows:
        continue
    for n in rows:
        check(any(re.fullmatch(r"key\s+value", l) for l in pages[n]), f"table {s:02d} without its head on page {n + 1}")
    if s % 2 == 0:
        check(len(rows) == 1, f"the short table {s:02d} is split over pages {sorted(rows)}")
captions = []
for s in range(5, 40, 7):
    caps = [n + 1 for n, lines in enumerate(pages) if f"Caption {s:02d}" in lines]
    check(len(caps) == 1, f"caption {s:02d} found on pages {caps}")
    captions += caps[:1]
# The sizes the pictures are drawn at: never above 96 dpi, the wide one
# scaled to the text width (A4 less 2 x 20 mm), never below 160 dpi.
if r.returncode == 0:
    listing = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    images = [line.split() for line in listing.splitlines()[2:]]
    check([int(f[0]) for f in images] == captions, f"pictures on pages {[f[0] for f in images]}, captions on {captions}")
    for f in images:
        width, ppi = int(f[3]), int(f[12])
        check(ppi >= 95, f"a picture {width} pixels wide drawn at {ppi} dpi, larger than on the screen")
        check(ppi <= 160, f"a picture {width} pixels wide drawn at {ppi} dpi, too small to read")
        if width == 1060:
            check(abs(width / ppi * 25.4 - 170) < 2, f"the wide picture drawn {width / ppi * 25.4:.0f} mm wide")
        if width == 300:
            check(ppi <= 97, f"the small picture drawn at {ppi} dpi, smaller than on the screen")

# ---- a table row of many lines goes over a page break whole ----
# Rows of one to nine lines after texts of random length, so that page breaks
# fall inside rows; one row longer than a page, which alone may be broken.
random.seed(11)
md = ["# Rows", ""]
for s in range(8):
    md += [f"## Table {s}", "", " ".join([f"q{s}w"] * random.randint(10, 400)), ""]
    md += ["| key | kind | text |", "|---|---|---|"]
    for r in range(14):
        words = 1500 if (s, r) == (7, 6) else random.randint(2, 120)
        md += [f"| k{s}{r:02d} | x | " + " ".join([f"v{s}{r:02d}w"] * words) + " |"]
    md += [""]
r, pdf = run("rows.en.md", "\n".join(md) + "\n")
check(r.returncode == 0, f"the row fixture: exit {r.returncode}: {r.stderr}")
row_pages = pages_of(pdf) if r.returncode == 0 else []
for s in range(8):
    for row in range(14):
        on = sorted({n + 1 for n, lines in enumerate(row_pages) for l in lines if f"v{s}{row:02d}w" in l})
        if (s, row) == (7, 6):
            check(len(on) > 1, f"the row longer than a page stands on pages {on}")
        else:
            check(len(on) == 1, f"row {row} of table {s} stands on pages {on}")
        for n in on:
            check(any(re.fullmatch(r"key\s+kind\s+text", l) for l in row_pages[n - 1]),
                  f"table {s} without its head on page {n}")

# ---- a list leaves no item of one line alone on a page ----
random.seed(5)
md = ["# Lists", ""]
for s in range(30):
    md += [f"## Part {s:02d}", "", " ".join([f"f{s:02d}w"] * random.randint(20, 220)), ""]
    md += [f"{k + 1}. " + " ".join([f"l{s:02d}{k}w"] * 4) for k in range(4)] + [""]
r, pdf = run("lists.en.md", "\n".join(md) + "\n")
check(r.returncode == 0, f"the list fixture: exit {r.returncode}: {r.stderr}")
list_pages = pages_of(pdf) if r.returncode == 0 else []
for s in range(30):
    on = [sum(1 for l in lines for k in range(4) if f"l{s:02d}{k}w" in l) for lines in list_pages]
    shared = [n for n in on if n]
    check(sum(shared) == 4 and min(shared) >= 2, f"list {s:02d}: its 4 items fall {shared} on pages")

# ---- a picture in a list item fits in what the item's indent leaves ----
r, pdf = run("listed.en.md", "# T\n\n1. Step one\n\n   ![In a list](shots/listed.png)\n\n2. Step two\n",
             os.path.join(work, "shots"))
check(r.returncode == 0, f"a picture in a list item: exit {r.returncode}: {r.stderr}")
if r.returncode == 0:
    listing = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    f = listing.splitlines()[2].split()
    mm = int(f[3]) / int(f[12]) * 25.4
    check(150 < mm < 166, f"the wide picture of a list item drawn {mm:.0f} mm wide, the text is 170 mm")

# ---- French spaces: « » : ; ! ? never stand alone at a line's end or start ----
# The same text in an English manual, where the spaces stay, shows that the
# text does break there.
words = ["mot", "enregistreur", "voie", "fichier", "de", "mesure", "intervalle"]
random.seed(7)
sentence = " ".join(f"{random.choice(words)} {random.choice(['«', ''])} {random.choice(words)} "
                    f"{random.choice([':', ';', '!', '?', '»'])}" for _ in range(300))
alone = re.compile(r"^[:;!?»]|«$")
for name, want in (("french.en.md", True), ("french.fr.md", False)):
    r, pdf = run(name, "# Titre\n\n`q:y` " + sentence + "\n")  # a code span first, too
    check(r.returncode == 0, f"{name}: exit {r.returncode}: {r.stderr}")
    if r.returncode == 0:
        lines = [l for page in pages_of(pdf) for l in page]
        found = [l for l in lines if alone.search(l)]
        check(bool(found) == want, f"{name}: lines that begin or end with the sign alone: {found[:3]}")

# ---- a short code span stays on one line; its text copies as written ----
# Words of random length put "--help" and "/dev/ttyUSB0" at every place of a
# line, so some fall at its end; a long path may still break at its slashes.
random.seed(11)
spans = ["`--help`", "`/dev/ttyUSB0`", "`p:/dev/pts/3`"]
text = " ".join(random.choice(["a", "bb", "ccc", "dddd", "eeeee"]) + " " + random.choice(spans + [""])
                for _ in range(600))
r, pdf = run("codespans.de.md", "# T\n\n" + text + "\n")
check(r.returncode == 0, f"code spans: exit {r.returncode}: {r.stderr}")
if r.returncode == 0:
    lines = [l.strip() for page in pages_of(pdf) for l in page]
    split = [l for l in lines if re.search(r"(^|\s)-?-$|/$|(^|\s)(-?help|dev/|ttyUSB0|pts/)", l)]
    check(not split, f"code spans split over lines: {split[:3]}")
    joined = " ".join(lines)
    # (A line carried over a page break may stand twice in the PDF's text.)
    words = set(re.findall(r"\S*(?:help|ttyUSB0|pts/3)", joined))
    check(words == {"--help", "/dev/ttyUSB0", "p:/dev/pts/3"} and "\u2060" not in joined,
          f"the text of the code spans is not as written: {sorted(words)[:5]}")

# ---- a picture too wide for 160 pixels per inch fails, naming itself ----
r, pdf = run("toowide.en.md", "# T\n\n![Too wide](shots/toowide.png)\n", os.path.join(work, "shots"))
check(r.returncode == 1 and "shots/toowide.png" in r.stderr and "pixels per inch" in r.stderr
      and not os.path.exists(pdf), f"a picture too wide: exit {r.returncode}, '{r.stderr.strip()}'")

# ---- a heading that begins with code, or holds it, prints as a heading ----
r, pdf = run("headings.en.md", "# T\n\nBody text here.\n\n## hA plain\n\nBody.\n\n### hB plain\n\nBody.\n\n"
             "## `hC` code first\n\nBody.\n\n### `hD`: code first\n\nBody.\n\n### hE with `code` hE2 after\n\nBody.\n")
check(r.returncode == 0, f"the heading fixture: exit {r.returncode}: {r.stderr}")
if r.returncode == 0:
    bbox = subprocess.run(["pdftotext", "-bbox", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    height = {}
    for y0, y1, word in re.findall(r'<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>',
                                   bbox):
        # The largest: the contents list the "##" headings in body text.
        word = word.rstrip(":")
        height[word] = max(height.get(word, 0), float(y1) - float(y0))
    body = height.get("Body", 0)
    for h2, words in (("hA", ("hC",)), ("hB", ("hD", "hE", "hE2"))):
        for w in words:
            check(abs(height.get(w, 0) - height.get(h2, -1)) < 0.2 * height.get(h2, 1) and height.get(w, 0) > body * 1.1,
                  f"heading word {w}: {height.get(w)} high, the plain heading {height.get(h2)}, body text {body}")

# ---- a missing picture names itself ----
r, pdf = run("missing.en.md", "# T\n\n![Gone](shots/gone.png)\n", os.path.join(work, "shots"))
check(r.returncode == 1 and "shots/gone.png" in r.stderr and not os.path.exists(pdf),
      f"a missing picture: exit {r.returncode}, '{r.stderr.strip()}'")

for f in failures:
    print("FAIL:", f)
if not failures:
    print("page layout and pictures hold")
sys.exit(1 if failures else 0)
