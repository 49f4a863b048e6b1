#!/usr/bin/env python3
"""Writes the pixels of a JPEG, exactly as libjpeg decodes them (Debian's
djpeg, from libjpeg-turbo-progs, as the desktop's Qt and the browsers
decode them), as a PNG (Pillow's writer, at its strongest compression).

    exact_png.py IN.jpg OUT.png

The rig picture is a line drawing in few greys, which a PNG holds in less
than half the JPEG's bytes. The PNG is read back and compared with the
decoded pixels before it is written; the tool fails if it is not smaller
than the JPEG, so that a picture better served as it is gets noticed.
"""
import io
import subprocess
import sys
from pathlib import Path

from PIL import Image


def decode_jpeg(path):
    """The JPEG as djpeg decodes it, read from its PNM output."""
    data = subprocess.run(['djpeg', '-pnm', str(path)], check=True,
                          stdout=subprocess.PIPE).stdout
    image = Image.open(io.BytesIO(data))
    image.load()
    return image


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = Path(sys.argv[1]), Path(sys.argv[2])
    decoded = decode_jpeg(source)
    out = io.BytesIO()
    decoded.save(out, format='PNG', optimize=True)
    png = out.getvalue()
    back = Image.open(io.BytesIO(png))
    if (back.mode, back.size, back.tobytes()) != (decoded.mode, decoded.size, decoded.tobytes()):
        print('exact_png.py: the PNG does not hold the JPEG\'s pixels', file=sys.stderr)
        return 1
    if len(png) >= source.stat().st_size:
        print('exact_png.py: %s is smaller as it is (%d bytes) than as a PNG (%d bytes)'
              % (source, source.stat().st_size, len(png)), file=sys.stderr)
        return 1
    target.write_bytes(png)
    print('   %s: %d bytes as a PNG (%s, %dx%d), %d as a JPEG'
          % (target.name, len(png), decoded.mode, decoded.width, decoded.height,
             source.stat().st_size))
    return 0


if __name__ == '__main__':
    sys.exit(main())
