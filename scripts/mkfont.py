#!/usr/bin/env python3
"""Writes the C++ source of the built-in bitmap fonts from PSF console fonts.

Usage: mkfont.py OUTPUT.cpp FONT8 FONT14 FONT16

The fonts are PSF files (optionally gzipped) 8 pixels wide with a Unicode table,
8, 14 and 16 lines high. The output defines kConsoleFonts (graphs/font.h): the
glyphs of each height and the Unicode code points that map to them, sorted.

The 8-line console-setup fonts hold the glyphs of code page 437 where their
Unicode tables name Greek letters and other symbols; only their ASCII, box and
block glyphs are right. So the 8-line font takes those from FONT8 and every
other glyph from FONT14, keeping 8 of its 14 rows.
"""
import gzip
import struct
import sys

PSF1_MAGIC = b'\x36\x04'
PSF2_MAGIC = b'\x72\xb5\x4a\x86'

# Code points that PC fonts often hold under a close twin only: the pointers
# of codes 16 and 17 are drawn with the triangles where the font lacks them.
TWINS = {0x25BA: 0x25B6, 0x25C4: 0x25C0}


def read_font(path):
    """Returns (height, glyph rows list, {code point: glyph index})."""
    opener = gzip.open if path.endswith('.gz') else open
    with opener(path, 'rb') as f:
        data = f.read()
    if data[:2] == PSF1_MAGIC:
        return read_psf1(data, path)
    if data[:4] == PSF2_MAGIC:
        return read_psf2(data, path)
    sys.exit(f'mkfont: {path}: not a PSF font')


def read_psf1(data, path):
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    if not mode & 2:
        sys.exit(f'mkfont: {path}: no Unicode table')
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    table = data[4 + count * height:]
    codes, glyph, in_sequence = {}, 0, False
    for (value,) in struct.iter_unpack('<H', table[:len(table) // 2 * 2]):
        if glyph >= count:
            break
        if value == 0xFFFF:
            glyph, in_sequence = glyph + 1, False
        elif value == 0xFFFE:
            in_sequence = True  # combining sequences are of no use here
        elif not in_sequence:
            codes.setdefault(value, glyph)
    return height, glyphs, codes


def read_psf2(data, path):
    _, _, header, flags, count, size, height, width = struct.unpack_from('<8I', data)
    if width != 8:
        sys.exit(f'mkfont: {path}: glyphs are {width} pixels wide, not 8')
    if not flags & 1:
        sys.exit(f'mkfont: {path}: no Unicode table')
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    table = data[header + count * size:]
    codes = {}
    for glyph, entry in enumerate(table.split(b'\xff')[:count]):
        singles = entry.split(b'\xfe')[0].decode('utf-8')
        for ch in singles:
            codes.setdefault(ord(ch), glyph)
    return height, glyphs, codes


# Code points FONT8 draws correctly: ASCII, box drawing and block elements.
TRUSTED_8 = [(0x20, 0x7E), (0x2500, 0x259F)]

# The rows of a 14-line glyph that make its 8-line form: the capitals' top,
# the accents above small letters, the body without two of its rows, and the
# first row of descenders.
ROWS_14_TO_8 = [3, 4, 6, 7, 8, 10, 11, 12]


def eight_line_font(font8, font14):
    """The 8-line font: FONT14's glyphs shortened, FONT8's trusted ones over them."""
    _, glyphs14, codes14 = font14
    _, glyphs8, codes8 = font8
    glyphs = [bytes(g[r] for r in ROWS_14_TO_8) for g in glyphs14]
    codes = dict(codes14)
    kept = {}
    for code, glyph in codes8.items():
        if any(lo <= code <= hi for lo, hi in TRUSTED_8):
            if glyph not in kept:
                kept[glyph] = len(glyphs)
                glyphs.append(glyphs8[glyph])
            codes[code] = kept[glyph]
    return 8, glyphs, codes


def add_twins(codes):
    for wanted, twin in TWINS.items():
        if wanted not in codes and twin in codes:
            codes[wanted] = codes[twin]


def byte_lines(values, per_line, fmt):
    items = [fmt(v) for v in values]
    return ',\n'.join('    ' + ', '.join(items[i:i + per_line])
                      for i in range(0, len(items), per_line))


def font_source(height, glyphs, codes, source):
    name = f'Font{height}'
    points = sorted(codes)
    bitmap = b''.join(glyphs)
    return '\n'.join([
        f'// {source}',
        f'const uint8_t k{name}Rows[] = {{',
        byte_lines(bitmap, 16, lambda b: f'0x{b:02X}') + '};',
        f'const char32_t k{name}Codes[] = {{',
        byte_lines(points, 8, lambda c: f'0x{c:04X}') + '};',
        f'const uint16_t k{name}Glyphs[] = {{',
        byte_lines([codes[c] for c in points], 16, str) + '};',
        '',
    ])


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    output, paths = sys.argv[1], sys.argv[2:]
    fonts = [read_font(path) for path in paths]
    for (height, _, _), wanted, path in zip(fonts, (8, 14, 16), paths):
        if height != wanted:
            sys.exit(f'mkfont: {path}: {height} lines high, not {wanted}')
    fonts[0] = eight_line_font(fonts[0], fonts[1])
    names = [f'{paths[0].rsplit("/", 1)[-1]} and {paths[1].rsplit("/", 1)[-1]}',
             *(path.rsplit('/', 1)[-1] for path in paths[1:])]
    parts, entries = [], []
    for (height, glyphs, codes), name in zip(fonts, names):
        add_twins(codes)
        parts.append(font_source(height, glyphs, codes, name))
        entries.append(f'    {{{height}, kFont{height}Rows, kFont{height}Codes, '
                       f'kFont{height}Glyphs, {len(codes)}}},')
    text = '\n'.join([
        '// Generated by scripts/mkfont.py from PSF console fonts; do not edit.',
        '#include "graphs/font.h"',
        '',
        'namespace {',
        '',
        *parts,
        '}  // namespace',
        '',
        'const BitmapFont kConsoleFonts[] = {',
        *entries,
        '};',
        f'const size_t kConsoleFontCount = {len(entries)};',
        '',
    ])
    with open(output, 'w', encoding='ascii') as f:
        f.write(text)


if __name__ == '__main__':
    main()
