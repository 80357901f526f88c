#!/usr/bin/python3
"""Encodes frames with python3-canmatrix, as an oracle for Brelvo's signal encoder.

Usage: canmatrix_encode.py DATABASE.dbc < values
Each input line is "<frame number> <identifier hex> <0|1 extended> <signal>=<raw> ...", the raw
values as integers (float and double signals: the number they hold). Each signal's physical value
is worked out exactly in decimals (raw * factor + offset), turned back into a raw value by
canmatrix (Signal.phys2raw) and the frame packed by canmatrix (Frame.encode takes raw values). One output line per frame: "<frame number>\t<data hex>\t<signal>=<physical> ...", the
physical values as the exact decimals given to canmatrix.
"""
import decimal
import sys

import canmatrix
import canmatrix.formats


def main():
    # Enough digits for a 64-bit raw value times a factor, plus an offset, without rounding.
    decimal.getcontext().prec = 80
    db = canmatrix.formats.loadp_flat(sys.argv[1])
    out = []
    for line in sys.stdin:
        fields = line.split()
        number, ident, extended = fields[:3]
        frame = db.frame_by_id(canmatrix.ArbitrationId(int(ident, 16), extended=extended == "1"))
        values = {}
        raws = {}
        for pair in fields[3:]:
            name, raw = pair.split("=")
            signal = frame.signal_by_name(name)
            values[name] = decimal.Decimal(raw) * signal.factor + signal.offset
            raws[name] = signal.phys2raw(values[name])
            if signal.is_float:
                raws[name] = float(raws[name])
        data = frame.encode(raws)
        out.append("%s\t%s\t%s" % (number, bytes(data).hex(),
                                   " ".join("%s=%s" % (k, v) for k, v in values.items())))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main()
