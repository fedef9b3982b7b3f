#!/usr/bin/env python3
"""Every command line the file-tools manuals give, run against a small file.

Usage: tools_command_lines.py MANUALS_FOLDER BIN_FOLDER

A command line of a manual is a line of a fenced code block that starts with a
file tool's name and ends in a comment holding the exit code the manual states,
e.g. "qir_cutter in.qir out.qir 0 30   # exit code 3". Each one runs in a
scratch folder of its own that holds the manual's example files: in.qir (three
channels, records at 0, 10, ... 50 s), notes.txt (a text, no measurement file)
and calc.qis (a template with one calculated channel). No display is offered
and the settings store is empty, so every tool runs with its defaults. The low
byte of the exit code must be the stated code's. The three languages must give
the same command lines with the same codes.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

TOOLS = ("qir2csv", "qir_cutter", "qir2mat", "qir_resample", "qir_calc")
LANGUAGES = ("de", "en", "fr")
COMMAND = re.compile(r"^(%s)\s+([^#]*?)\s*#\D*(\d+)" % "|".join(TOOLS))
CALC_TEMPLATE = "[Calc0]\r\nModulName=Calc\r\nChannelName=Sum\r\nUnit=C\r\nFormula=A+B\r\n"


def command_lines(path):
    """(tool, arguments, stated code) of every command line in path's code blocks."""
    found = []
    fenced = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                fenced = not fenced
                continue
            m = COMMAND.match(line.strip()) if fenced else None
            if m:
                found.append((m.group(1), tuple(shlex.split(m.group(2))), int(m.group(3))))
    return found


def scratch(base, sample):
    d = tempfile.mkdtemp(dir=base)
    shutil.copy(sample, os.path.join(d, "in.qir"))
    with open(os.path.join(d, "notes.txt"), "w", encoding="utf-8") as f:
        f.write("A note, not a measurement file.\n")
    with open(os.path.join(d, "calc.qis"), "w", encoding="utf-8", newline="") as f:
        f.write(CALC_TEMPLATE)
    for sub in ("cfg", "run"):
        os.mkdir(os.path.join(d, sub), 0o700)
    return d


def main():
    manuals, bindir = sys.argv[1], sys.argv[2]
    per_language = {}
    for lang in LANGUAGES:
        per_language[lang] = command_lines(os.path.join(manuals, "tools.%s.md" % lang))
    failures = []
    for lang in LANGUAGES:
        if len(per_language[lang]) < 10:
            failures.append("tools.%s.md gives only %d command lines" % (lang, len(per_language[lang])))
        if sorted(per_language[lang]) != sorted(per_language["en"]):
            only = set(per_language[lang]) ^ set(per_language["en"])
            failures.append("tools.%s.md and tools.en.md differ in: %s" % (lang, sorted(only)))
    base = tempfile.mkdtemp(prefix="tools_command_lines_")
    try:
        sample = os.path.join(base, "sample.qir")
        subprocess.run([os.path.join(bindir, "qir_tooljob"), "sample", sample], check=True)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        runs = sorted(set(c for lang in LANGUAGES for c in per_language[lang]))
        for tool, args, stated in runs:
            d = scratch(base, sample)
            env.update(QIR_CONFIG_HOME=os.path.join(d, "cfg"), XDG_RUNTIME_DIR=os.path.join(d, "run"))
            line = " ".join((tool,) + args)
            try:
                p = subprocess.run([os.path.join(bindir, tool), *args], cwd=d, env=env, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=60)
            except subprocess.TimeoutExpired:
                failures.append("%s: did not end within 60 s" % line)
                continue
            code = p.returncode & 0xFF if p.returncode >= 0 else p.returncode
            if code != stated & 0xFF:
                failures.append("%s: exit code %d, the manual states %d (%d)\n%s" %
                                (line, code, stated, stated & 0xFF, p.stderr.decode(errors="replace")))
            else:
                print("ok %3d  %s" % (stated, line))
    finally:
        shutil.rmtree(base, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
