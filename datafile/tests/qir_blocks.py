#!/usr/bin/env python3
"""Independent reader and writer of measurement files, using only zlib and struct.

dump FILE   print one line per block: "<type> <length> <payload hex>"
build FILE  write a file from the block table (header, creator, start, two
            channels with names, units, limits, calibration, logger names,
            clock differences and two data blocks, the first with an
            implausible record time)
"""
import struct
import sys
import zlib


def s(text):
    b = text.encode("cp1252")
    return struct.pack("<H", len(b)) + b


def block(btype, payload):
    return struct.pack("<HH", btype, len(payload)) + payload


def build(path):
    no_value = struct.pack("<I", 0xFFFFFFFF)
    gap_value = struct.pack("<I", 0xFFFFFFFE)
    data = b"".join([
        block(0, s("TAVORINDO") + struct.pack("<HH", 1, 0)),
        block(1, s("qirta_reader.exe") + struct.pack("<HH", 3, 14)),
        block(2, struct.pack("<d", 8766.5)),
        block(3, s("QirTa 1234") + s("QirTa 1234")),
        block(5, struct.pack("<HHHH", 0x6601, 0x0203, 0x6601, 0x0203)),
        block(6, s("Temperatur") + s("Feuchte")),
        block(7, s("°C") + s("%rF")),
        block(11, struct.pack("<HHff", 2, 1, 25.0, 0.0) + struct.pack("<HHff", 0, 0, 0.0, 0.0)),
        block(12, struct.pack("<H", 1) + s("Kalibriert ü") + struct.pack("<dffff", 45000.25, 1.0, 1.5, 99.0, 100.0)
              + struct.pack("<H", 0) + s("") + struct.pack("<dffff", 0, 0, 0, 0, 0)),
        block(13, s("Kühlraum") + s("")),
        block(15, struct.pack("<dd", -1.5, 100000.0)),
        # the negative time ends this data block; the record after it is not read
        block(8, struct.pack("<dff", 0.0, 21.5, 40.0) + struct.pack("<d", 1 / 1440) + no_value
              + struct.pack("<f", 41.0) + struct.pack("<dff", -1 / 1440, 1.0, 1.0)
              + struct.pack("<dff", 3 / 1440, 2.0, 2.0)),
        block(8, struct.pack("<d", 2 / 1440) + gap_value + gap_value),
    ])
    with open(path, "wb") as f:
        f.write(zlib.compress(data, 6))


def dump(path):
    with open(path, "rb") as f:
        data = zlib.decompress(f.read())
    pos = 0
    while pos + 4 <= len(data):
        btype, n = struct.unpack_from("<HH", data, pos)
        payload = data[pos + 4:pos + 4 + n]
        if len(payload) < n:
            raise SystemExit("block cut short")
        print(btype, n, payload.hex())
        pos += 4 + n
    if pos != len(data):
        raise SystemExit("trailing bytes")


if __name__ == "__main__":
    {"dump": dump, "build": build}[sys.argv[1]](sys.argv[2])
