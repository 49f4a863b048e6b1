#!/usr/bin/env python3
"""Writes the web edition's page from the window's layout.

    render_page.py FACTS OUTDIR

FACTS is what the desktop program's own layout reader printed (ui/layout_dump,
run by tools/build-web.sh on resources/tform1.layout): the window's and the
controls' records, and the rules the page shares with the program (the
colour table, the window's frame, the application's title, the calculate
command's kinds of outcome, the error box's full stop). Nothing here reads
the layout itself or restates those rules. Writes OUTDIR/index.html, the
same window as HTML: every control at its stored position and size, in its
font and colours, with its caption, the windowed controls in their tab
order; beside it the page's stylesheet (freijo.css) and the faces it asks
for, cut to what it draws (web/faces.py); OUTDIR/touch.css, the same
controls in one column for a phone (touch_layout.py);
OUTDIR/manifest.webmanifest, named after the window's caption; and
OUTDIR/freijo-core.js, the page's module over the number core with the
kinds of outcome filled in.

The page runs under a strict Content-Security-Policy: it holds no inline
script or style, and its scripts and styles are the site's own files.

The page is static: nothing in it is created or moved by script, as nothing
in the desktop window is. Lengths are written in a unit, --u, that is one
CSS pixel wherever the window fits across the viewport and shrinks with a
narrower viewport, so a phone held upright shows the whole window without
sideways scrolling.
"""
import html
import json
import struct
import sys
from pathlib import Path

import touch_layout
from faces import SOURCES, TYPED, cut_faces

# The faces the layout names, and what the site serves for them: Liberation
# Serif keeps Times New Roman's metrics, DejaVu Sans stands in for MS Sans
# Serif, as on the desktop. Every text of the layout is bold.
FACES = {
    'Times New Roman': ('Freijo Serif', 'serif'),
    'MS Sans Serif': ('Freijo Sans', 'sans-serif'),
}
# The error box's face (its caption, its message, its button).
BOX_FACE = ('Freijo Sans', 400)

# The colours are the designed window's (FACTS), but for clRed: darker
# than the pure red of the colour table on the page, so that the 16-pixel
# red captions keep a contrast of 4.5:1 on the face colour (pure red has
# 3.5:1 there).
PAGE_COLOURS = {'clRed': '#d00000'}

# The picture as the desktop draws it: its natural size at 1x (the pixels
# of the JPEG the desktop decodes, which are smaller as a PNG), the drawing
# at twice the size for screens with two device pixels to a pixel.
PICTURES = {':/rig.jpg': ('rig.png', 'rig@2x.png', 205, 229)}


class LayoutError(Exception):
    pass


class Advances:
    """The design advance widths of a TrueType font's characters, read from
    its cmap (Windows Unicode BMP, format 4), hhea, hmtx and head tables."""

    def __init__(self, path):
        data = Path(path).read_bytes()
        tables = {}
        for i in range(struct.unpack_from('>H', data, 4)[0]):
            tag, _, offset, _ = struct.unpack_from('>4sLLL', data, 12 + 16 * i)
            tables[tag.decode('latin-1')] = offset
        self.units_per_em = struct.unpack_from('>H', data, tables['head'] + 18)[0]
        metrics = struct.unpack_from('>H', data, tables['hhea'] + 34)[0]
        self.advances = [struct.unpack_from('>H', data, tables['hmtx'] + 4 * i)[0]
                         for i in range(metrics)]
        cmap = tables['cmap']
        subtable = None
        for i in range(struct.unpack_from('>H', data, cmap + 2)[0]):
            platform, encoding, offset = struct.unpack_from('>HHL', data, cmap + 4 + 8 * i)
            if (platform, encoding) == (3, 1):
                subtable = cmap + offset
        if subtable is None or struct.unpack_from('>H', data, subtable)[0] != 4:
            raise LayoutError('%s has no Unicode character map of format 4' % path)
        segments = struct.unpack_from('>H', data, subtable + 6)[0] // 2
        ends = subtable + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        range_offsets = deltas + 2 * segments
        self.glyphs = {}
        for k in range(segments):
            end, = struct.unpack_from('>H', data, ends + 2 * k)
            start, = struct.unpack_from('>H', data, starts + 2 * k)
            delta, = struct.unpack_from('>H', data, deltas + 2 * k)
            range_offset, = struct.unpack_from('>H', data, range_offsets + 2 * k)
            for code in range(start, min(end, 0xFFFE) + 1):
                if range_offset == 0:
                    glyph = (code + delta) & 0xFFFF
                else:
                    at = range_offsets + 2 * k + range_offset + 2 * (code - start)
                    glyph, = struct.unpack_from('>H', data, at)
                    glyph = (glyph + delta) & 0xFFFF if glyph else 0
                self.glyphs[code] = glyph

    def width(self, text, size):
        """The text's width at `size` pixels to the em, without kerning."""
        total = 0
        for character in text:
            glyph = self.glyphs.get(ord(character), 0)
            total += self.advances[min(glyph, len(self.advances) - 1)]
        return total * size / self.units_per_em


_advances = {}


def design_width(family, weight, text, size):
    key = (family, weight)
    if key not in SOURCES:
        return None
    if key not in _advances:
        _advances[key] = Advances(SOURCES[key])
    return _advances[key].width(text, size)


def length(n):
    return 'calc(%d * var(--u))' % n


_colours = {}


def colour(name):
    if name not in _colours:
        raise LayoutError('unknown colour %r' % name)
    return _colours[name]


def face_of(font):
    """The served face, (family, weight), a layout's font is drawn in."""
    return FACES[font['Name']][0], 700 if 'fsBold' in font.get('Style', []) else 400


def font_rules(font):
    face = font.get('Name')
    if face not in FACES:
        raise LayoutError('no face is served for %r' % face)
    family, generic = FACES[face]
    styles = set(font.get('Style', []))
    decoration = ' '.join(d for s, d in (('fsUnderline', 'underline'),
                                         ('fsStrikeOut', 'line-through'))
                          if s in styles) or 'none'
    return [
        # The layout's height is the em height, the character height
        # without the internal leading.
        'font: %s %s %s "%s", %s' % ('italic' if 'fsItalic' in styles else 'normal',
                                     700 if 'fsBold' in styles else 400,
                                     length(font['Height']), family, generic),
        # As on the desktop, no kerning (the shorthand above resets it).
        'font-kerning: none',
        'color: %s' % colour(font.get('Color', 'clWindowText')),
        'text-decoration: %s' % decoration,
    ]


def box_rules(p, with_height=True):
    rules = ['left: %s' % length(p['Left']), 'top: %s' % length(p['Top'])]
    rules.append('width: %s' % length(p['Width']))
    if with_height:
        rules.append('height: %s' % length(p['Height']))
    return rules


def render(facts, faces):
    """The page and its stylesheet; `faces` are the font files cut_faces
    wrote, with their unicode ranges."""
    layout = facts['layout']
    form = layout['properties']
    controls = layout['controls']
    styles = []
    body = []
    buttons = []

    # Labels that caption a control, and the control each captions (the
    # reader has made sure it is one of the window's).
    captions = {c['properties']['FocusControl']: c['object'] for c in controls
                if c['properties'].get('FocusControl')}

    # Windowed controls are created in the layout's order but take the focus
    # in their TabOrder: the page lists them in that order, each in the slot
    # of the layout where a windowed control stands, so that Tab follows it.
    windowed = [c for c in controls if c['windowed']]
    in_tab_order = iter(sorted(windowed, key=lambda c: c['properties']['TabOrder']))
    ordered = [next(in_tab_order) if c['windowed'] else c for c in controls]

    # The first label is the window's title line: the page's heading.
    heading = next(c['object'] for c in controls if c['class'] == 'TLabel')

    for c in ordered:
        name, kind, p = c['object'], c['class'], c['properties']
        selector = '#' + name
        if kind == 'TLabel':
            # AutoSize: the label takes its caption's size, from the top-left
            # corner; a line is as high as the stored height.
            rules = ['left: %s' % length(p['Left']), 'top: %s' % length(p['Top']),
                     'line-height: %s' % length(p['Height'])] + font_rules(p['Font'])
            # The desktop draws a caption at its hinted width, which for
            # these faces is the stored one; the browser places glyphs at
            # their design widths. Spacing the letters evenly by the
            # difference keeps each label at the desktop's width.
            family = FACES[p['Font']['Name']][0]
            weight = 700 if 'fsBold' in p['Font'].get('Style', []) else 400
            width = design_width(family, weight, p['Caption'], p['Font']['Height'])
            if width is not None and p['Caption']:
                spacing = (p['Width'] - width) / len(p['Caption'])
                rules.append('letter-spacing: calc(%.4f * var(--u))' % spacing)
            styles.append((selector, rules))
            text = html.escape(p['Caption'])
            if name == heading:
                body.append('<h1 id="%s" class="TLabel">%s</h1>' % (name, text))
            elif 'FocusControl' in p:
                body.append('<label id="%s" class="TLabel" for="%s">%s</label>'
                            % (name, p['FocusControl'], text))
            else:
                body.append('<p id="%s" class="TLabel">%s</p>' % (name, text))
        elif kind == 'TEdit':
            styles.append((selector, box_rules(p) + font_rules(p['Font'])))
            attributes = ['id="%s"' % name, 'type="text"', 'class="TEdit"',
                          'value="%s"' % html.escape(p.get('Text', '')),
                          # "none", as Firefox ESR 140 gives "off" back.
                          'autocomplete="off"', 'autocorrect="off"', 'autocapitalize="none"',
                          'spellcheck="false"']
            if name in ENTRY_FIELDS:
                # A phone's decimal keypad, which has the user's separator.
                # Enter in a field runs nothing: its key says the entry is
                # done.
                attributes += ['inputmode="decimal"', 'enterkeyhint="done"']
            if name not in captions:
                raise LayoutError('%s has no caption to name it' % name)
            if p['TabOrder'] == 0:
                # The first control in tab order has the focus at start.
                attributes.append('autofocus')
            body.append('<input %s>' % ' '.join(attributes))
        elif kind == 'TButton':
            styles.append((selector, box_rules(p) + font_rules(p['Font'])))
            # Disabled without scripts; the page's first script enables it
            # (see EARLY below).
            body.append('<button id="%s" type="button" class="TButton" disabled>%s</button>'
                        % (name, html.escape(p['Caption'])))
            buttons.append(name)
        elif kind == 'TImage':
            if p.get('Picture') not in PICTURES:
                raise LayoutError('no picture is served for %r' % p.get('Picture'))
            src, src2x, width, height = PICTURES[p['Picture']]
            # The control is larger than the picture, which is drawn at its
            # natural size at the top-left corner.
            styles.append((selector, box_rules(p)))
            styles.append((selector + ' img', ['width: %s' % length(width),
                                               'height: %s' % length(height)]))
            body.append('<div id="%s" class="TImage"><img src="%s" srcset="%s 1x, %s 2x" '
                        'width="%d" height="%d" alt="%s"></div>'
                        % (name, src, src, src2x, width, height,
                           html.escape(p.get('AccessibleName', ''))))
        else:
            raise LayoutError('unknown control kind %r' % kind)
    body.append(EARLY % (html.escape(' '.join(buttons)),
                         html.escape(json.dumps(AHEAD, separators=(',', ':')))))

    caption = form['Caption']
    # The client area: the stored outer size less the window's frame.
    client_width = form['Width'] - facts['frame']['Width']
    client_height = form['Height'] - facts['frame']['Height']
    face_colour = colour(form.get('Color', 'clBtnFace'))

    face_rules = '\n'.join(
        '@font-face { font-family: "%s"; font-weight: %d; font-display: swap; '
        'src: url("%s") format("woff2"); unicode-range: %s; }' % f for f in faces)
    rules = '\n'.join('%s { %s; }' % (s, '; '.join(r)) for s, r in styles)
    # The first part of each face the window's controls draw in, asked for
    # by the document itself: otherwise it is asked for only once the
    # stylesheet has arrived, a round trip later, which on a slow network is
    # most of the wait for the page to be drawn.
    drawn_faces = {face_of(c['properties']['Font']) for c in controls
                   if 'Font' in c['properties']
                   and (c['properties'].get('Caption') or c['properties'].get('Text'))}
    first_parts = {}
    for family, weight, file, _ in faces:
        first_parts.setdefault((family, weight), file)
    preloads = ''.join(FACE_PRELOAD % html.escape(first_parts[face])
                       for face in sorted(drawn_faces))
    page = PAGE.format(
        lang='pt-BR', title=html.escape(caption), face=face_colour, policy=POLICY,
        face_preloads=preloads,
        controls='\n'.join('  ' + line for line in body),
        box_caption=html.escape(facts['title']),
        full_stop=html.escape(facts['full_stop']),
        touch_media=html.escape(touch_layout.media(client_width)))
    stylesheet = STYLESHEET.format(
        faces=face_rules, face=face_colour,
        window=colour('clWindow'), window_text=colour('clWindowText'),
        width=client_width, height=client_height, rules=rules)
    return page, stylesheet


def caption_width(control, size):
    font = control['properties']['Font']
    weight = 700 if 'fsBold' in font.get('Style', []) else 400
    return design_width(FACES[font['Name']][0], weight, control['properties']['Caption'], size)


def drawn_texts(facts):
    """What the page draws in each face it serves: the layout's captions and
    texts, the error box's, and in the fields' and the box's faces what a
    person types. The box shows the number core's messages, in ASCII
    letters, which quote the text refused and end in a full stop."""
    layout = facts['layout']
    wanted = {face: set() for face in SOURCES}
    for c in layout['controls']:
        p = c['properties']
        if 'Font' in p:
            face = face_of(p['Font'])
            wanted[face] |= set(p.get('Caption', '') + p.get('Text', ''))
            if c['class'] == 'TEdit':
                wanted[face] |= set(TYPED)
    wanted[BOX_FACE] |= set(facts['title'] + 'OK' + TYPED + "'" + facts['full_stop'])
    return {face: ''.join(sorted(text)) for face, text in wanted.items() if text}


# The fields the window's one command reads: they ask for a decimal keypad.
ENTRY_FIELDS = ('Edit1', 'Edit2', 'Edit3', 'Edit4')

# The page's first script (web/early.js), right after the window's
# controls: it enables the buttons and keeps their early presses, then asks
# ahead for the modules the page's module imports and the number core.
EARLY = '<script src="early.js" data-buttons="%s" data-ahead="%s"></script>'


# The modules the page's module imports. (The core is fetched by the script
# itself: a preload of it was fetched twice by WebKit.)
AHEAD = [
    ['modulepreload', 'freijo-core.js', None, None],
    ['modulepreload', 'shell.js', None, None],
]


# A face's preload: its attributes are those of the fetch its @font-face
# rule makes (anonymous CORS), or the browser fetches it twice.
FACE_PRELOAD = '<link rel="preload" href="%s" as="font" type="font/woff2" crossorigin>\n'


# Scripts are the site's own files ('wasm-unsafe-eval' lets them compile
# the number core), and so are styles, faces, pictures, what is fetched and
# the service worker; no plugins, no <base>, no form sent anywhere.
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
          "object-src 'none'; base-uri 'none'; form-action 'none'")

PAGE = '''<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{policy}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light">
<meta name="theme-color" content="{face}">
<title>{title}</title>
<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="mainicon.png" sizes="32x32" type="image/png">
<link rel="icon" href="mainicon@2x.png" sizes="64x64" type="image/png">
<link rel="apple-touch-icon" href="freijo-256.png">
<link rel="stylesheet" href="freijo.css">
<link rel="stylesheet" href="touch.css" media="{touch_media}">
{face_preloads}<script type="module" src="freijo.js"></script>
</head>
<body>
<main id="Form1">
{controls}
  <div id="Status" class="status" role="status"></div>
  <dialog id="ErrorBox" role="alertdialog" aria-labelledby="ErrorCaption" aria-describedby="ErrorText"
    data-full-stop="{full_stop}">
    <h2 id="ErrorCaption">{box_caption}</h2>
    <div class="message">
      <svg width="32" height="32" viewBox="0 0 32 32" aria-hidden="true">
        <circle cx="16" cy="16" r="15" fill="#d00000" stroke="#7a0000"/>
        <path d="M10 10 L22 22 M22 10 L10 22" stroke="#ffffff" stroke-width="3.5"
          stroke-linecap="round"/>
      </svg>
      <p id="ErrorText" role="alert" aria-live="assertive" aria-atomic="true"></p>
    </div>
    <form method="dialog"><button value="ok">OK</button></form>
  </dialog>
</main>
<link rel="stylesheet" href="message-view.css">
</body>
</html>
'''

STYLESHEET = '''{faces}
:root {{ color-scheme: light; --u: min(1px, calc(100vw / {width})); }}
html, body {{ margin: 0; background: {face}; color: {window_text}; }}
#Form1 {{ position: relative; width: calc({width} * var(--u)); height: calc({height} * var(--u));
  overflow: hidden; background: {face}; }}
#Form1 > .TLabel, #Form1 > .TImage, #Form1 > .TEdit, #Form1 > .TButton {{ position: absolute; margin: 0;
  box-sizing: border-box; }}
.TLabel {{ padding: 0; }}
.TLabel {{ white-space: pre; background: {face}; user-select: none; }}
.TImage {{ overflow: hidden; }}
.TImage img {{ display: block; }}
.TEdit, .TButton {{ z-index: 1; }}
.TEdit {{ background: {window}; border: 1px solid #7a7a7a; border-radius: calc(2 * var(--u));
  padding: 0 calc(3 * var(--u)); }}
.TEdit::selection {{ background: #308cc6; color: #ffffff; }}
.TButton {{ border: 1px solid #7a7a7a; border-radius: calc(3 * var(--u));
  background: linear-gradient(#fdfdfd, #e4e4e4); white-space: nowrap; cursor: default; }}
.TButton:active {{ background: linear-gradient(#dcdcdc, #ececec); }}
.TButton:focus {{ outline: none; border: 2px solid #1b1b1b; }}
.TButton:focus-visible {{ outline: 2px solid #308cc6; outline-offset: 1px; }}
.TButton:disabled {{ color: #6d6d6d; }}
{rules}
.status {{ position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%);
  white-space: nowrap; }}
#ErrorBox {{ padding: 0; border: 1px solid #7a7a7a; background: {face}; color: {window_text};
  font: 400 13px "Freijo Sans", sans-serif; min-width: 16em; max-width: calc(100vw - 2em);
  box-shadow: 0 4px 16px rgba(0, 0, 0, 0.35); }}
#ErrorBox::backdrop {{ background: rgba(0, 0, 0, 0.15); }}
#ErrorBox h2 {{ margin: 0; padding: 4px 8px; font: inherit; background: #ffffff;
  border-bottom: 1px solid #c8c8c8; }}
#ErrorBox .message {{ display: flex; gap: 12px; align-items: flex-start; padding: 16px 16px 8px; }}
#ErrorBox .message svg {{ flex: none; }}
#ErrorBox .message p {{ margin: 4px 0 0; white-space: pre-wrap; overflow-wrap: anywhere;
  max-height: 60vh; overflow: auto; }}
#ErrorBox form {{ display: flex; justify-content: flex-end; padding: 8px 16px 16px; margin: 0; }}
#ErrorBox form button {{ min-width: 80px; font: inherit; padding: 3px 12px; border: 1px solid #7a7a7a;
  border-radius: 3px; background: linear-gradient(#fdfdfd, #e4e4e4); color: {window_text}; }}
#ErrorBox form button:focus-visible {{ outline: 2px solid #308cc6; outline-offset: 1px; }}
'''


def manifest(layout):
    caption = layout['properties']['Caption']
    face = colour(layout['properties'].get('Color', 'clBtnFace'))
    return {
        'name': caption,
        'short_name': 'Freijó',
        'lang': 'pt-BR',
        'start_url': './',
        'scope': './',
        'display': 'standalone',
        'background_color': face,
        'theme_color': face,
        'icons': [
            {'src': 'mainicon.png', 'sizes': '32x32', 'type': 'image/png'},
            {'src': 'mainicon@2x.png', 'sizes': '64x64', 'type': 'image/png'},
            {'src': 'freijo-256.png', 'sizes': '256x256', 'type': 'image/png',
             'purpose': 'any'},
        ],
    }


# Where freijo-core.js takes the kinds of outcome.
OUTCOMES = '/* @OUTCOMES@ */ []'


def core_module(facts):
    source = (Path(__file__).parent / 'freijo-core.js').read_text(encoding='utf-8')
    if source.count(OUTCOMES) != 1:
        raise LayoutError('freijo-core.js has no single %s' % OUTCOMES)
    outcomes = [[o['name'], o['class']] for o in facts['outcomes']]
    return source.replace(OUTCOMES, json.dumps(outcomes))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    facts = json.loads(Path(sys.argv[1]).read_text(encoding='utf-8'))
    layout = facts['layout']
    _colours.update(facts['colours'], **PAGE_COLOURS)
    out = Path(sys.argv[2])
    try:
        faces = cut_faces(drawn_texts(facts), out / 'fonts')
        page, stylesheet = render(facts, faces)
        module = core_module(facts)
    except (LayoutError, KeyError) as error:
        print('render_page.py: %s: %s' % (sys.argv[1], error), file=sys.stderr)
        return 1
    (out / 'index.html').write_text(page, encoding='utf-8')
    (out / 'freijo.css').write_text(stylesheet, encoding='utf-8')
    (out / 'freijo-core.js').write_text(module, encoding='utf-8')
    (out / 'touch.css').write_text(touch_layout.stylesheet(layout, caption_width),
                                   encoding='utf-8')
    (out / 'manifest.webmanifest').write_text(
        json.dumps(manifest(layout), ensure_ascii=False, indent=2) + '\n', encoding='utf-8')
    return 0


if __name__ == '__main__':
    sys.exit(main())
