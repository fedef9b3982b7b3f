#!/usr/bin/env python3
"""Writes the suite's SVG icons into this folder: one per program (installed
beside it as <program>.svg) and the control panel's fixed pictures
(panel_*.svg). Run it after changing a drawing; the SVG files are kept in the
repository so that the build needs no Python."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#1d2b3a"
SUITE = "#2f6fb0"

# one colour per logger model
MODELS = {
    "qirka": "#2f6fb0",
    "qirpeb": "#1f9c8f",
    "qirsu": "#e08a1e",
    "qirta": "#c8423b",
    "qirwe": "#4c9a2a",
    "qirxa": "#7d4fb3",
    "QirZeb": "#8a5a35",
}


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            + body + "</svg>\n")


def pts(points):
    return " ".join(f"{x:.1f},{y:.1f}" for x, y in points)


def logger(colour):
    """A data logger seen from the front: body, display, two keys."""
    return (f'<rect x="8" y="4" width="38" height="50" rx="7" fill="{colour}" stroke="{INK}" stroke-width="2"/>\n'
            f'<rect x="14" y="10" width="26" height="16" rx="2" fill="#eef5fb" stroke="{INK}" stroke-width="1.5"/>\n'
            f'<polyline points="17,21 22,16 27,20 32,14 37,18" fill="none" stroke="{colour}" stroke-width="2"/>\n'
            f'<circle cx="19" cy="35" r="3.5" fill="#eef5fb" stroke="{INK}" stroke-width="1.5"/>\n'
            f'<circle cx="35" cy="35" r="3.5" fill="#eef5fb" stroke="{INK}" stroke-width="1.5"/>\n')


def badge(glyph):
    return (f'<circle cx="46" cy="46" r="15" fill="#ffffff" stroke="{INK}" stroke-width="2"/>\n' + glyph)


def gear(cx=46, cy=46, r1=10.5, r2=7.5, teeth=8, colour=INK):
    p = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = r1 if (i % 4) in (0, 1) else r2
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return (f'<polygon points="{pts(p)}" fill="{colour}"/>\n'
            f'<circle cx="{cx}" cy="{cy}" r="3.2" fill="#ffffff"/>\n')


def arrow_down(cx=46, cy=46, colour="#1f7a3a"):
    p = [(cx - 3.5, cy - 10), (cx + 3.5, cy - 10), (cx + 3.5, cy), (cx + 8.5, cy), (cx, cy + 10),
         (cx - 8.5, cy), (cx - 3.5, cy)]
    return f'<polygon points="{pts(p)}" fill="{colour}"/>\n'


def pulse(cx=46, cy=46, colour="#c8423b"):
    p = [(cx - 11, cy), (cx - 5, cy), (cx - 2.5, cy - 8), (cx + 1.5, cy + 8), (cx + 4.5, cy - 3), (cx + 6.5, cy),
         (cx + 11, cy)]
    return f'<polyline points="{pts(p)}" fill="none" stroke="{colour}" stroke-width="2.8" stroke-linejoin="round"/>\n'


def disc(cx=46, cy=46, colour=INK):
    return (f'<circle cx="{cx}" cy="{cy}" r="10" fill="none" stroke="{colour}" stroke-width="2.5"/>\n'
            f'<circle cx="{cx}" cy="{cy}" r="5" fill="none" stroke="{colour}" stroke-width="2"/>\n'
            f'<circle cx="{cx}" cy="{cy}" r="1.6" fill="{colour}"/>\n')


def bolt(cx=46, cy=46, colour="#e0a000"):
    p = [(cx + 2, cy - 12), (cx - 7, cy + 2), (cx - 1, cy + 2), (cx - 3, cy + 12), (cx + 7, cy - 2),
         (cx + 1, cy - 2)]
    return f'<polygon points="{pts(p)}" fill="{colour}" stroke="{INK}" stroke-width="1"/>\n'


def card(colour="#3a4a5c"):
    p = [(14, 6), (44, 6), (50, 12), (50, 58), (14, 58)]
    stripes = "".join(f'<rect x="{18 + 6 * i}" y="10" width="3" height="9" fill="#f2c14e"/>\n' for i in range(5))
    return (f'<polygon points="{pts(p)}" fill="{colour}" stroke="{INK}" stroke-width="2"/>\n' + stripes
            + '<rect x="18" y="26" width="28" height="14" rx="2" fill="#eef5fb"/>\n')


def wrench(colour=INK):
    return (f'<g transform="rotate(45 46 46)"><rect x="43.5" y="36" width="5" height="19" rx="2" fill="{colour}"/>'
            f'<circle cx="46" cy="35" r="6.5" fill="{colour}"/><rect x="44" y="27" width="4" height="8" '
            f'fill="#ffffff"/></g>\n')


def sheet(colour="#ffffff"):
    return (f'<path d="M12 4 H40 L52 16 V60 H12 Z" fill="{colour}" stroke="{INK}" stroke-width="2"/>\n'
            f'<path d="M40 4 V16 H52" fill="#d7e3ee" stroke="{INK}" stroke-width="2"/>\n')


def write(name, body):
    with open(os.path.join(HERE, name + ".svg"), "w", encoding="ascii", newline="\n") as f:
        f.write(svg(body))


def main():
    # the control panel: the suite's programs as tiles
    tiles = "".join(
        f'<rect x="{6 + 28 * (i % 2)}" y="{6 + 28 * (i // 2)}" width="24" height="24" rx="5" fill="{c}" '
        f'stroke="{INK}" stroke-width="2"/>\n'
        for i, c in enumerate([SUITE, "#1f9c8f", "#e08a1e", "#c8423b"]))
    write("qir", tiles + '<polyline points="10,24 15,16 20,20 26,11" fill="none" stroke="#ffffff" stroke-width="2.5"/>\n')

    # the loader: a logger found by the port search
    write("Loader", logger(SUITE) + badge(
        f'<circle cx="44" cy="44" r="6.5" fill="none" stroke="{INK}" stroke-width="3"/>\n'
        f'<line x1="48.5" y1="48.5" x2="55" y2="55" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>\n'))

    # the viewer: a chart with two curves
    write("qir_viewer",
          f'<rect x="4" y="8" width="56" height="42" rx="4" fill="#ffffff" stroke="{INK}" stroke-width="2"/>\n'
          f'<line x1="10" y1="44" x2="54" y2="44" stroke="{INK}" stroke-width="1.5"/>\n'
          f'<line x1="10" y1="14" x2="10" y2="44" stroke="{INK}" stroke-width="1.5"/>\n'
          f'<polyline points="12,38 20,26 28,32 36,18 44,24 52,14" fill="none" stroke="{SUITE}" stroke-width="3"/>\n'
          '<polyline points="12,40 20,36 28,40 36,34 44,38 52,32" fill="none" stroke="#c8423b" stroke-width="2.5"/>\n'
          f'<rect x="24" y="50" width="16" height="6" fill="{INK}"/><rect x="16" y="56" width="32" height="4" '
          f'rx="2" fill="{INK}"/>\n')

    # file tools
    rows = "".join(f'<line x1="16" y1="{26 + 8 * i}" x2="48" y2="{26 + 8 * i}" stroke="#1f7a3a" stroke-width="1.5"/>\n'
                   for i in range(4))
    write("qir2csv", sheet() + rows
          + '<line x1="28" y1="20" x2="28" y2="52" stroke="#1f7a3a" stroke-width="1.5"/>\n'
            '<line x1="38" y1="20" x2="38" y2="52" stroke="#1f7a3a" stroke-width="1.5"/>\n'
            '<rect x="16" y="20" width="32" height="32" fill="none" stroke="#1f7a3a" stroke-width="2"/>\n')
    dots = "".join(f'<circle cx="{22 + 10 * (i % 3)}" cy="{22 + 10 * (i // 3)}" r="3" fill="#e08a1e"/>\n'
                   for i in range(9))
    write("qir2mat", f'<rect x="4" y="6" width="56" height="52" rx="6" fill="#ffffff" stroke="{INK}" stroke-width="2"/>\n'
          f'<polyline points="16,12 10,12 10,52 16,52" fill="none" stroke="{INK}" stroke-width="3"/>\n'
          f'<polyline points="48,12 54,12 54,52 48,52" fill="none" stroke="{INK}" stroke-width="3"/>\n' + dots)
    write("qir_calc",
          f'<rect x="10" y="4" width="44" height="56" rx="6" fill="#d9e6f2" stroke="{INK}" stroke-width="2"/>\n'
          f'<rect x="16" y="10" width="32" height="12" rx="2" fill="#ffffff" stroke="{INK}" stroke-width="1.5"/>\n'
          f'<path d="M20 34 h10 M25 29 v10" stroke="{SUITE}" stroke-width="3"/>\n'
          f'<path d="M36 34 h10" stroke="{SUITE}" stroke-width="3"/>\n'
          f'<path d="M21 45 l8 8 M29 45 l-8 8" stroke="#c8423b" stroke-width="3"/>\n'
          f'<path d="M36 46 h10 M36 52 h10" stroke="#c8423b" stroke-width="3"/>\n')
    write("qir_concat",
          f'<rect x="4" y="8" width="22" height="16" rx="3" fill="{SUITE}" stroke="{INK}" stroke-width="2"/>\n'
          f'<rect x="38" y="8" width="22" height="16" rx="3" fill="#1f9c8f" stroke="{INK}" stroke-width="2"/>\n'
          f'<path d="M15 26 L30 38 M49 26 L34 38" stroke="{INK}" stroke-width="2.5"/>\n'
          f'<rect x="4" y="40" width="28" height="16" rx="3" fill="{SUITE}" stroke="{INK}" stroke-width="2"/>\n'
          f'<rect x="32" y="40" width="28" height="16" rx="3" fill="#1f9c8f" stroke="{INK}" stroke-width="2"/>\n')
    write("qir_cutter",
          f'<circle cx="16" cy="48" r="8" fill="none" stroke="{INK}" stroke-width="3.5"/>\n'
          f'<circle cx="48" cy="48" r="8" fill="none" stroke="{INK}" stroke-width="3.5"/>\n'
          f'<path d="M21 42 L46 6 M43 42 L18 6" stroke="#8c98a4" stroke-width="4.5" stroke-linecap="round"/>\n'
          f'<circle cx="32" cy="26" r="2.5" fill="{INK}"/>\n')
    write("qir_dtime",
          f'<circle cx="32" cy="30" r="20" fill="#ffffff" stroke="{INK}" stroke-width="2.5"/>\n'
          f'<path d="M32 30 V16 M32 30 L42 36" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>\n'
          f'<path d="M4 58 H60" stroke="{SUITE}" stroke-width="3"/>\n'
          f'<polygon points="4,58 12,53 12,63" fill="{SUITE}"/><polygon points="60,58 52,53 52,63" fill="{SUITE}"/>\n')
    samples = "".join(
        f'<line x1="{8 + 8 * i}" y1="56" x2="{8 + 8 * i}" y2="{32 - 18 * math.sin(i * 0.8):.1f}" stroke="#8c98a4" '
        f'stroke-width="1.5"/><circle cx="{8 + 8 * i}" cy="{32 - 18 * math.sin(i * 0.8):.1f}" r="3.5" '
        f'fill="#e08a1e" stroke="{INK}" stroke-width="1"/>\n' for i in range(7))
    wave = pts([(4 + x, 32 - 18 * math.sin((x - 4) / 8 * 0.8)) for x in range(4, 57, 2)])
    write("qir_resample", f'<polyline points="{wave}" fill="none" stroke="{SUITE}" stroke-width="2.5"/>\n' + samples)

    # memory-card programs
    write("QirKoda_reader", card() + badge(arrow_down()))
    write("QirKoda_tool", card() + badge(wrench()))

    # the device programs: the model's logger with what the program does
    for model, colour in MODELS.items():
        setup = "QirZeb_set_up" if model == "QirZeb" else model + "_set_up"
        write(setup, logger(colour) + badge(gear()))
        if model != "qirxa":
            write(model + "_reader", logger(colour) + badge(arrow_down()))
        if model != "QirZeb":
            write(model + "_online", logger(colour) + badge(pulse()))
    write("qirka_format", logger(MODELS["qirka"]) + badge(disc()))
    write("qirta_shock", logger(MODELS["qirta"]) + badge(bolt()))

    # the control panel's fixed pictures: format, reader, set-up and online
    # programs behind the loader, and the manuals
    grey = "#7a8896"
    write("panel_format", logger(grey) + badge(disc()))
    write("panel_reader", logger(grey) + badge(arrow_down()))
    write("panel_setup", logger(grey) + badge(gear()))
    write("panel_online", logger(grey) + badge(pulse()))
    write("panel_manual", sheet() + "".join(
        f'<line x1="18" y1="{24 + 7 * i}" x2="{46 - 8 * (i % 2)}" y2="{24 + 7 * i}" stroke="#8c98a4" stroke-width="2"/>\n'
        for i in range(5)) + '<rect x="16" y="8" width="16" height="8" rx="1" fill="#c8423b"/>\n')


if __name__ == "__main__":
    main()
