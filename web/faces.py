"""The faces the site serves, cut to what the page needs and written as
WOFF2 (Debian's python3-fonttools, with python3-brotli for its compression).

    fontconfig_file(name, weight) -> the font file the desktop draws with
    cut_faces(wanted, sources, folder)
        -> [(family, weight, file, unicode_range), ...]
    copy_licences(sources, folder)  the copyright files of their packages

`wanted` maps each served face, (family, weight), to the characters the
page draws in it, `sources` to its font file. Each face is written in up to three parts, each with the
unicode-range it covers, so that a browser fetches a part only once a text
on the page needs one of its characters:
  FILE.woff2        what the page draws, and, in a face that shows what a
                    person types (the fields', the error box's), what goes
                    into a number: the digits, both decimal separators, the
                    signs, the space and the Latin letters (an exponent's
                    "E" among them);
  FILE.latin.woff2  the rest of the face's Latin (ASCII's other signs among
                    it), its punctuation and its currency signs;
  FILE.more.woff2   everything else the face holds.
A character the face does not hold falls back as before, to the generic
family. Outlines, hinting (the TrueType programs, the control values and the
gasp table), metrics and layout tables are kept as they are: the cut changes
which characters a file holds, never how one is drawn. Each part is named
after the family the page knows it by ("Freijo Serif Bold"): a cut face is
a modified version, which Liberation's licence (its Reserved Font Name) and
Bitstream Vera's, under DejaVu, let go out only under another name.

Where a browser draws with FreeType's auto-hinter (Chromium and Firefox on
Linux, whose default is its light hinting), a glyph's hinting depends on
other glyphs of its file: the heights of the capitals, the small letters
and the descenders, measured on a few Latin letters, and the stems of "o",
"O" and "0". Each part holds those letters too (not in its unicode-range,
which another part has), so that its glyphs are drawn as from the whole
face.
"""
import subprocess
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

# What a person types into a number field.
TYPED = ('0123456789' ',.' '+-' ' ' 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'
         'abcdefghijklmnopqrstuvwxyz')

# The second part: ASCII, Latin-1, Latin Extended-A and -B, Latin Extended
# Additional, general punctuation (dashes, quotes, the narrow spaces some
# languages group digits with) and the currency signs.
LATIN = [(0x20, 0x24F), (0x1E00, 0x1EFF), (0x2000, 0x206F), (0x20A0, 0x20CF)]


# The letters the auto-hinter measures Latin text by.
MEASURED = 'THEZOCQS' 'HEZLOCUS' 'fijkdbh' 'uvxzoesc' 'nrxzoesc' 'pqgjy' 'oO0'


def fontconfig_file(name, weight):
    """The file fontconfig draws a face name with in a weight (400 or 700),
    as it does for the desktop program: the face itself, or its substitute
    (Liberation Serif for Times New Roman, the sans-serif face for one it
    does not know)."""
    # A family name's "-", ":", "," and "\" are escaped in a pattern.
    family = ''.join('\\' + c if c in '-:,\\' else c for c in name)
    pattern = '%s:weight=%s' % (family, 'bold' if weight >= 700 else 'regular')
    return Path(subprocess.run(['fc-match', '-f', '%{file}', pattern], check=True,
                               capture_output=True, text=True).stdout)


def _in_latin(code):
    return any(low <= code <= high for low, high in LATIN)


def unicode_ranges(parts):
    """The CSS unicode-range of each of a face's parts (sets of code points,
    none shared), as few runs as can be: a run goes on over code points the
    face does not hold, which no part can draw either way."""
    owner = sorted((code, i) for i, codes in enumerate(parts) for code in codes)
    runs = [[] for _ in parts]
    previous = None
    for code, i in owner:
        if previous == i:
            runs[i][-1][1] = code
        else:
            runs[i].append([code, code])
        previous = i
    return [', '.join('U+%X' % low if low == high else 'U+%X-%X' % (low, high)
                      for low, high in r) for r in runs]


def _options():
    options = subset.Options()
    options.flavor = 'woff2'
    # Every layout feature and the old kerning table, as the whole face has
    # them: the error box's text is kerned.
    options.layout_features = ['*']
    options.legacy_kern = True
    options.hinting = True
    options.notdef_outline = True
    # The names, the copyright notice and the licence's address; the
    # licence's text is served beside the faces.
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 14]
    # FontForge's timestamps, which say nothing about drawing: dropped by
    # name, where the subsetter would drop it as a table it cannot cut and
    # say so for every part.
    options.drop_tables += ['FFTM']
    return options


def _rename(font, family):
    """The face's names made the family's, as the page knows it; the
    copyright notice and the licence's address stay as they were."""
    names = font['name']
    style = names.getDebugName(2) or 'Regular'
    full = family if style == 'Regular' else '%s %s' % (family, style)
    postscript = '%s-%s' % (family.replace(' ', ''), style.replace(' ', ''))
    for record in names.names:
        value = {1: family, 3: full, 4: full, 6: postscript}.get(record.nameID)
        if value is not None:
            record.string = value


def _write(source, codes, path, family):
    # The bounds in the head table as the face has them: recomputed from
    # the part's few glyphs they change where the browser puts a line.
    font = TTFont(source, recalcBBoxes=False, recalcTimestamp=False)
    subsetter = subset.Subsetter(_options())
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    _rename(font, family)
    font.flavor = 'woff2'
    font.save(path)


def cut_faces(wanted, sources, folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    rules = []
    for (family, weight), text in wanted.items():
        source = sources[(family, weight)]
        held = set(TTFont(source).getBestCmap())
        # The space too: a browser takes a family's metrics (the line's
        # height) from the first of its faces whose range holds U+0020,
        # and Firefox fetches that face for every text in the family.
        first = ({ord(c) for c in text} | {0x20}) & held
        rest = held - first
        parts = [('', first),
                 ('.latin', {c for c in rest if _in_latin(c)}),
                 ('.more', {c for c in rest if not _in_latin(c)})]
        parts = [(suffix, codes) for suffix, codes in parts if codes]
        ranges = unicode_ranges([codes for _, codes in parts])
        for (suffix, codes), covered in zip(parts, ranges):
            name = 'fonts/%s%s.woff2' % (source.stem, suffix)
            _write(source, codes | ({ord(c) for c in MEASURED} & held),
                   folder.parent / name, family)
            rules.append((family, weight, name, covered))
    return rules


def copy_licences(sources, folder):
    """The copyright file of each package the served files come from (as
    dpkg knows them), as Debian ships it, written to folder as
    PACKAGE.copyright.txt: a face goes out only with its licence."""
    files = sorted({str(source) for source in sources.values()})
    listing = subprocess.run(['dpkg-query', '-S'] + files, check=True,
                             capture_output=True, text=True).stdout
    packages = {line.split(': ', 1)[0].split(':')[0] for line in listing.splitlines()
                if ': ' in line and not line.startswith('diversion ')}
    for package in sorted(packages):
        copyright_file = Path('/usr/share/doc') / package / 'copyright'
        if not copyright_file.is_file():
            raise FileNotFoundError('%s is missing; the font cannot be served without it'
                                    % copyright_file)
        (Path(folder) / ('%s.copyright.txt' % package)).write_bytes(copyright_file.read_bytes())
