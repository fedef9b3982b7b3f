#!/usr/bin/env python3
"""The names the manuals give for the readers' downloads are the names the
readers write.

Usage: file_names.py MANUALS_FOLDER BIN_FOLDER WORK_FOLDER

Each reader downloads the newest recording of a simulated logger
(qir_simlogger) twice into one data folder, with no display and a private
settings store: the first download's name is the name of a download, the
second the name a download gets when that one is taken. A manual's name of a
download is a code span that begins with "QIR" and a serial number, a
placeholder ("<serial>") or letters, then "_", and ends in ".qir", e.g.
`QIR<serial>_<yymmdd>_<hhmmss>.qir`, `QIR4711_240514_133015.qir`; a folder
before it is left off, "[...]" marks an optional part. A pattern (one with a
placeholder) must give the first download's name; an example must have the
form of the first or of the second. Each is compared with the readers the
same line names, else with the readers of the manual's family, else with all.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zlib

src, bin_dir, work = sys.argv[1:4]
failures = []

# reader, simulator options, the switch that reads at once, family
READERS = [
    ("qirta_reader", [], "r:r", "small"),
    ("qirsu_reader", ["--qirsu"], "r:r", "small"),
    ("qirpeb_reader", ["--qirpe"], "r:r", "small"),
    ("qirwe_reader", ["--qirwe"], "r:r", "qirwe"),
    ("qirka_reader", ["--qirka"], "r:y", "modular"),
    ("QirZeb_reader", ["--zeb101"], "r:y", "modular"),
]


def complete(path):
    """A measurement file whose compressed stream is whole."""
    try:
        d = zlib.decompressobj()
        d.decompress(open(path, "rb").read())
        return d.eof
    except (OSError, zlib.error):
        return False


def download(reader, sim_options, switch, data, home):
    """The name of the file the reader adds to data, or an error text."""
    before = set(os.listdir(data))
    sim = subprocess.Popen([os.path.join(bin_dir, "qir_simlogger"), *sim_options], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    try:
        port = sim.stdout.readline().strip()
        if not port:
            return None, f"the simulated logger {sim_options} did not start"
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "QIR_CONFIG_HOME": home + "/config",
               "XDG_RUNTIME_DIR": home + "/run", "QT_QPA_PLATFORM": "offscreen", "LANG": "C.UTF-8",
               "LC_ALL": "C.UTF-8"}
        p = subprocess.Popen([os.path.join(bin_dir, reader), switch, "p:" + port], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, start_new_session=True)
        try:
            deadline = time.monotonic() + 90
            while time.monotonic() < deadline and p.poll() is None:
                new = [n for n in set(os.listdir(data)) - before
                       if n.endswith(".qir") and not n.startswith(".") and complete(os.path.join(data, n))]
                if new:
                    time.sleep(0.5)  # a second file of the same download would come now
                    new = sorted(n for n in set(os.listdir(data)) - before if n.endswith(".qir") and not n.startswith("."))
                    return new, None
                time.sleep(0.2)
            return None, f"{reader} wrote no file (exit {p.poll()}): {p.stderr.read() if p.poll() is not None else ''}"
        finally:
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    finally:
        sim.kill()
        sim.wait()


written = {}  # reader -> (first names, second names)
for reader, options, switch, _ in READERS:
    home = os.path.join(work, reader)
    shutil.rmtree(home, ignore_errors=True)
    data = os.path.join(home, "data")
    os.makedirs(data)
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    os.makedirs(os.path.join(home, "config/Software/Tavorindo"))
    with open(os.path.join(home, "config/Software/Tavorindo/QIR.ini"), "w", encoding="utf-8") as f:
        # The newest recording at once, no CSV beside it.
        f.write(f"[]\nFileDir=sz:{data}/\nLanguage=dword:00000001\n[reader]\nFileMode=dword:00000000\n"
                "OutputMode=dword:00000000\n")
    first, error = download(reader, options, switch, data, home)
    second = None
    if not error:
        second, error = download(reader, options, switch, data, home)
    if error:
        failures.append(error)
        continue
    written[reader] = (first, second)
    print(f"{reader}: {first[0]}, then {second[0]}")

NAME = re.compile(r"`((?:[^`/]*/)?(?:QIR|JOV)(?:<[^>`]+>|\d+|[A-Z]+)_[^`\s]*\.qir)`")


def pattern_regex(name):
    """A manual's name as a regular expression: placeholders stand for a part
    without "_", ".", "/", "[...]" is optional."""
    name = name.rsplit("/", 1)[-1]
    out, i = "", 0
    while i < len(name):
        c = name[i]
        if c == "<":
            j = name.index(">", i)
            out += r"[^_./]+"
            i = j + 1
            continue
        out += {"[": "(?:", "]": ")?"}.get(c, re.escape(c))
        i += 1
    return re.compile(out)


def form(name):
    """A written name with its numbers free."""
    return re.compile(re.sub(r"\d+", r"\\d+", re.escape(name)))


for md in sorted(glob.glob(os.path.join(src, "*.md"))):
    family = os.path.basename(md).split(".")[0]
    with open(md, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            for name in NAME.findall(line):
                readers = [r for r in written if re.search(rf"`{r}`", line)]
                readers = readers or [r for r, _, _, fam in READERS if fam == family and r in written] or list(written)
                placeholder = "<" in name
                ok = False
                for r in readers:
                    first, second = written[r]
                    if placeholder:
                        ok |= any(pattern_regex(name).fullmatch(w) for w in first)
                    else:
                        base = name.rsplit("/", 1)[-1]
                        ok |= any(form(w).fullmatch(base) for w in first + second)
                if not ok:
                    shown = ", ".join(f"{r} writes {written[r][0][0]} (then {written[r][1][0]})" for r in readers)
                    failures.append(f"{os.path.basename(md)}:{n}: {name} is not a name the readers write: {shown}")

for f in failures:
    print("FAIL:", f)
if not failures:
    print("the names of downloads in the manuals are the names the readers write")
sys.exit(1 if failures else 0)
