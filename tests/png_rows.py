"""Reads a PNG's image rows without a PNG library: the chunks, the zlib
stream and the five row filters (non-interlaced images only)."""
import struct
import zlib

SIGNATURE = b'\x89PNG\r\n\x1a\n'
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # grey, RGB, grey + alpha, RGBA


def paeth(left, up, corner):
    p = left + up - corner
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
    return left if pa <= pb and pa <= pc else up if pb <= pc else corner


def png_rows(data):
    """Width, height, bit depth, colour type and the unfiltered rows (bytearrays)."""
    assert data[:8] == SIGNATURE
    pos, idat = 8, b''
    while pos < len(data):
        length = struct.unpack('>I', data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    bits = depth * CHANNELS[colour]
    stride, step = (width * bits + 7) // 8, max(1, bits // 8)  # bytes a row, bytes a pixel
    raw, rows, previous = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for k in range(stride):
            left, up = (row[k - step] if k >= step else 0), previous[k]
            corner = previous[k - step] if k >= step else 0
            row[k] = (row[k] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 255
        rows.append(row)
        previous = row
    return width, height, depth, colour, rows
