#!/usr/bin/python3
"""Decodes frames with python3-canmatrix, as an oracle for Brelvo's signal decoder.

Usage: canmatrix_decode.py DATABASE.dbc < frames
Each input line is "<identifier hex> <0|1 extended> <data hex>". For every frame, one output line
per signal canmatrix decodes: "<frame number>\t<signal>\t<raw>\t<physical>\t<value text>", with
the raw value as canmatrix gives it (an integer, or the float a float signal holds) and the
physical value as its exact decimal. The value text is the database's text for the raw value
(empty when none). A frame of a message canmatrix does not know gives no line.
"""
import sys

import canmatrix
import canmatrix.formats


def main():
    db = canmatrix.formats.loadp_flat(sys.argv[1])
    out = []
    for number, line in enumerate(sys.stdin):
        ident, extended, data = (line.split() + [""])[:3]
        frame = db.frame_by_id(canmatrix.ArbitrationId(int(ident, 16), extended=extended == "1"))
        if frame is None:
            continue
        for name, decoded in frame.decode(bytes.fromhex(data)).items():
            raw = decoded.raw_value
            text = ""
            if not decoded.signal.is_float:
                text = decoded.signal.values.get(int(raw), "")
            out.append("%d\t%s\t%r\t%s\t%s" % (number, name, raw, decoded.phys_value, text))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main()
