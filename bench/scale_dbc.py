#!/usr/bin/env python3
# Writes a signal database for bench/scale.sh --dbc: MESSAGES standard messages from 0x000 on (so
# it covers 0x100, the identifier brelvo-sim sends by default), each of 8 data bytes with one
# signal per byte (scaled, some with value texts), plus a multiplexed message, so look-up and
# decode run against a database of a realistic size.
#   bench/scale_dbc.py out.dbc [MESSAGES]   (default 1024)
import sys

out = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1024
lines = ['VERSION ""', '', 'BU_: ECU', '']
for i in range(count):
    lines.append(f'BO_ {i} Msg{i:03X}: 8 ECU')
    for b in range(8):
        lines.append(f' SG_ S{b} : {b * 8}|8@1+ (0.5,-10) [-10|117.5] "unit" Vector__XXX')
    lines.append('')
lines.append(f'BO_ {count} Mux: 8 ECU')
lines.append(' SG_ Sel M : 0|4@1+ (1,0) [0|15] "" Vector__XXX')
for v in range(16):
    lines.append(f' SG_ V{v} m{v} : 8|16@1+ (0.01,0) [0|655.35] "V" Vector__XXX')
lines.append('')
for i in range(0, count, 16):
    lines.append(f'VAL_ {i} S0 0 "off" 1 "on" 255 "invalid" ;')
open(out, 'w').write('\n'.join(lines) + '\n')
