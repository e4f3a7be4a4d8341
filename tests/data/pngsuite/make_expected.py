#!/usr/bin/env python3
"""Writes expected.txt, the pixels the decoder must give for each image here.

The suite's JSON files hold each image's RGBA samples ([r, g, b, a, ...];
16-bit images keep 16-bit values, with an 8-bit "_to8" copy beside most of
them). They are large, so this table keeps per image its size and the CRC-32
of its expected 8-bit RGBA bytes. For a 16-bit image those bytes are the high
bytes of the 16-bit values, which is what the decoder keeps; the script checks
that they lie within 1 of the "_to8" copy, where there is one.

Made with:
    python3 make_expected.py /path/to/pngsuite
where the folder holds png/ (these files) and json/.
"""
import json
import os
import struct
import sys
import zlib

def header(path):
    with open(path, 'rb') as f:
        data = f.read(33)
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        return None
    width, height, depth, color = struct.unpack('>IIBB', data[16:26])
    return width, height, depth, color

def main(suite):
    png_dir = os.path.join(suite, 'png')
    json_dir = os.path.join(suite, 'json')
    lines = ['# name width height crc32-of-rgba | name broken',
             '# written by make_expected.py; see there']
    for file in sorted(os.listdir(png_dir)):
        if not file.endswith('.png'):
            continue
        name = file[:-4]
        if name.startswith('x'):
            lines.append(f'{name} broken')
            continue
        width, height, depth, _ = header(os.path.join(png_dir, file))
        with open(os.path.join(json_dir, name + '.json')) as f:
            values = json.load(f)
        if depth == 16:
            values = [v >> 8 for v in values]
            to8 = os.path.join(json_dir, name + '_to8.json')
            if os.path.exists(to8):
                with open(to8) as f:
                    rounded = json.load(f)
                worst = max(abs(a - b) for a, b in zip(values, rounded))
                if len(rounded) != len(values) or worst > 1:
                    sys.exit(f'{name}: high bytes differ from {name}_to8 by {worst}')
        if len(values) != width * height * 4:
            sys.exit(f'{name}: {len(values)} samples for {width}x{height}')
        crc = zlib.crc32(bytes(values)) & 0xFFFFFFFF
        lines.append(f'{name} {width} {height} {crc:08x}')
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'expected.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')

if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: make_expected.py <pngsuite folder>')
    main(sys.argv[1])
