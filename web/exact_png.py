#!/usr/bin/env python3
"""Writes the pixels of a JPEG, exactly as libjpeg decodes them (Debian's
djpeg, from libjpeg-turbo-progs, as the desktop's Qt and the browsers
decode them), as the smallest PNG this tool finds.

    exact_png.py IN.jpg OUT.png

The rig picture is a line drawing in few greys, which a PNG holds in less
than half the JPEG's bytes. The PNG is read back and compared with the
decoded pixels before it is written; the tool fails if it is not smaller
than the JPEG, so that a picture better served as it is gets noticed.
"""
import struct
import subprocess
import sys
import zlib
from pathlib import Path


def decode_jpeg(path):
    """(width, height, channels, pixels) of the JPEG as djpeg decodes it."""
    data = subprocess.run(['djpeg', '-pnm', str(path)], check=True,
                          stdout=subprocess.PIPE).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    magic, width, height, depth = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic not in (b'P5', b'P6') or depth != 255:
        raise ValueError('%s: unexpected decoder output %r' % (path, fields))
    channels = 1 if magic == b'P5' else 3
    pixels = data[at + 1:]
    if len(pixels) != width * height * channels:
        raise ValueError('%s: %d bytes of pixels for %dx%d' % (path, len(pixels), width, height))
    return width, height, channels, pixels


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def _filtered(row, prior, kind, step):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - step] if i >= step else 0
        b = prior[i]
        c = prior[i - step] if i >= step else 0
        predictor = (0, a, b, (a + b) >> 1, _paeth(a, b, c))[kind]
        out[i] = (x - predictor) & 0xFF
    return bytes(out)


def _scanlines(rows, step, strategy):
    """The filtered image: every row with one filter, or (strategy None)
    each row with the filter whose output has the smallest sum."""
    prior = bytes(len(rows[0]))
    out = bytearray()
    for row in rows:
        if strategy is None:
            options = [(k, _filtered(row, prior, k, step)) for k in range(5)]
            kind, line = min(options, key=lambda o: sum(v if v < 128 else 256 - v for v in o[1]))
        else:
            kind, line = strategy, _filtered(row, prior, strategy, step)
        out.append(kind)
        out += line
        prior = row
    return bytes(out)


def _chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


def _png(width, height, colour_type, rows, step, extra, strategy):
    header = struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', header) + extra +
            _chunk(b'IDAT', zlib.compress(_scanlines(rows, step, strategy), 9)) +
            _chunk(b'IEND', b''))


def candidates(width, height, channels, pixels):
    """(PNG bytes, what it holds) in every form tried."""
    stride = width * channels
    rows = [pixels[y * stride:(y + 1) * stride] for y in range(height)]
    colour_type = 0 if channels == 1 else 2
    forms = [(_png(width, height, colour_type, rows, channels, b'', s), 'direct', s)
             for s in (None, 0, 1, 2, 3, 4)]
    colours = sorted({pixels[i:i + channels] for i in range(0, len(pixels), channels)})
    if len(colours) <= 256:
        # A palette of the colours used, each pixel one byte.
        index = {c: i for i, c in enumerate(colours)}
        palette = b''.join(c * 3 if channels == 1 else c for c in colours)
        indexed = [bytes(index[row[i:i + channels]] for i in range(0, len(row), channels))
                   for row in rows]
        forms += [(_png(width, height, 3, indexed, 1, _chunk(b'PLTE', palette), s),
                   'palette', s) for s in (None, 0)]
    return forms, colours


def read_back(png, colours, channels):
    """The pixels a PNG written here holds, as decoded bytes (one colour
    type, no interlace)."""
    at, idat, header = 8, b'', None
    while at < len(png):
        length, = struct.unpack_from('>I', png, at)
        kind, body = png[at + 4:at + 8], png[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    width, height, _, colour_type, _, _, _ = header
    step = {0: 1, 2: 3, 3: 1}[colour_type]
    data = zlib.decompress(idat)
    stride = width * step
    prior, out = bytes(stride), bytearray()
    for y in range(height):
        kind = data[y * (stride + 1)]
        line = data[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        row = bytearray(stride)
        for i in range(stride):
            a = row[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            row[i] = (line[i] + (0, a, b, (a + b) >> 1, _paeth(a, b, c))[kind]) & 0xFF
        prior = bytes(row)
        out += row
    if colour_type == 3:
        return b''.join(colours[i] for i in out)
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = Path(sys.argv[1]), Path(sys.argv[2])
    width, height, channels, pixels = decode_jpeg(source)
    forms, colours = candidates(width, height, channels, pixels)
    png, form, _ = min(forms, key=lambda f: len(f[0]))
    if read_back(png, colours, channels) != pixels:
        print('exact_png.py: the PNG does not hold the JPEG\'s pixels', file=sys.stderr)
        return 1
    if len(png) >= source.stat().st_size:
        print('exact_png.py: %s is smaller as it is (%d bytes) than as a PNG (%d bytes)'
              % (source, source.stat().st_size, len(png)), file=sys.stderr)
        return 1
    target.write_bytes(png)
    print('   %s: %d bytes as a PNG (%s, %d colours), %d as a JPEG'
          % (target.name, len(png), form, len(colours), source.stat().st_size))
    return 0


if __name__ == '__main__':
    sys.exit(main())
