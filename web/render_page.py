#!/usr/bin/env python3
"""Writes the web edition's page from the window's layout.

    render_page.py FACTS OUTDIR

FACTS is what the desktop program's own layout reader printed (ui/layout_dump,
run by tools/build-web.sh on resources/tform1.layout): the window's and the
controls' records, and the rules the page shares with the program (the
colour table and the window's face colour, the window's frame, the
application's title, the calculate command's fields and kinds of outcome,
the error box's full stop and where it is added). Nothing here reads the
layout itself or restates those rules; the font files are fontconfig's, as
the desktop's are. Writes OUTDIR/index.html, the same window as HTML: every
control at its stored position and size, in its font and colours, with its
caption, the windowed controls in their tab order, its styles in the
document (the window's, and the same controls in one column for a phone,
touch_layout.py); beside it the faces it asks for, cut to what it draws,
with their packages' copyright files (web/faces.py), and their rules,
faces.css;
OUTDIR/manifest.webmanifest, named after the window's caption; and
OUTDIR/freijo-core.js, the page's module over the number core with the
kinds of outcome filled in.

The page runs under a strict Content-Security-Policy: it holds no inline
script, its scripts are the site's own files, and its two style elements
(the window's rules and the touch layout's, in the document so that it is
drawn as soon as the document has arrived) are allowed by their digests.
The faces' rules are a stylesheet of their own, faces.css, which the
page's first script applies once the page is drawn (see EARLY below).

The page is static: nothing in it is created or moved by script, as nothing
in the desktop window is. Lengths are written in a unit, --u, that is one
CSS pixel wherever the window fits across the viewport and shrinks with a
narrower viewport, so a phone held upright shows the whole window without
sideways scrolling.
"""
import base64
import hashlib
import html
import json
import subprocess
import sys
from pathlib import Path

from fontTools.ttLib import TTFont
from PIL import Image

import touch_layout
from faces import TYPED, copy_licences, cut_faces, fontconfig_file

# The faces the layout names, and the family and generic family the page
# knows each by. Each is served from the file fontconfig draws it with on
# the desktop (faces.fontconfig_file): Liberation Serif, which keeps Times
# New Roman's metrics, and DejaVu Sans for MS Sans Serif. Every text of the
# layout is bold.
FACES = {
    'Times New Roman': ('Freijo Serif', 'serif'),
    'MS Sans Serif': ('Freijo Sans', 'sans-serif'),
}
# The error box's face (its caption, its message, its button), and the
# face fontconfig is asked for it: the desktop's box is drawn in the
# application's font, Qt's "Sans Serif".
BOX_FACE = ('Freijo Sans', 400)
BOX_FONT = 'Sans Serif'

# The colours are the designed window's (FACTS), but for clRed: darker
# than the pure red of the colour table on the page, so that the 16-pixel
# red captions keep a contrast of 4.5:1 on the face colour (pure red has
# 3.5:1 there).
PAGE_COLOURS = {'clRed': '#d00000'}

# The picture as the desktop draws it, from the program's resources: at 1x
# the pixels of the JPEG the desktop decodes (which are smaller as a PNG),
# the drawing at twice the size for screens with two device pixels to a
# pixel. Its natural size is the JPEG's.
RESOURCES = Path(__file__).resolve().parent.parent / 'resources'
PICTURES = {':/rig.jpg': ('rig.jpg', 'rig.png', 'rig@2x.png')}


class LayoutError(Exception):
    pass


class Advances:
    """The design advance widths of a font's characters (fontTools' reading
    of its character map and horizontal metrics)."""

    def __init__(self, path):
        font = TTFont(path)
        self.units_per_em = font['head'].unitsPerEm
        self.glyphs = font.getBestCmap()
        self.metrics = font['hmtx'].metrics
        self.missing = font.getGlyphOrder()[0]

    def width(self, text, size):
        """The text's width at `size` pixels to the em, without kerning."""
        total = sum(self.metrics[self.glyphs.get(ord(c), self.missing)][0] for c in text)
        return total * size / self.units_per_em


_advances = {}


def design_width(face, text, size):
    if face not in _advances:
        _advances[face] = Advances(_sources[face])
    return _advances[face].width(text, size)


def length(n):
    return 'calc(%d * var(--u))' % n


_colours = {}


def colour(name):
    if name not in _colours:
        raise LayoutError('unknown colour %r' % name)
    return _colours[name]


def weight_of(font):
    return 700 if 'fsBold' in font['Style'] else 400


def face_of(font):
    """The served face, (family, weight), a layout's font is drawn in."""
    if font['Name'] not in FACES:
        raise LayoutError('no face is served for %r' % font['Name'])
    return FACES[font['Name']][0], weight_of(font)


# Each served face's font file, by (family, weight).
_sources = {}


def find_sources(facts):
    """The font file of each face the page serves, fontconfig's for the
    layout's font names as for the desktop's, in the order the window's
    controls first draw in them, the error box's last."""
    asked = [(face_of(c['properties']['Font']), c['properties']['Font']['Name'])
             for c in facts['layout']['controls'] if 'Font' in c['properties']]
    asked.append((BOX_FACE, BOX_FONT))
    for face, name in asked:
        source = fontconfig_file(name, face[1])
        if _sources.setdefault(face, source) != source:
            raise LayoutError('%s %d is drawn from both %s and %s'
                              % (face + (_sources[face], source)))


def font_rules(font):
    family, weight = face_of(font)
    generic = FACES[font['Name']][1]
    styles = set(font['Style'])
    decoration = ' '.join(d for s, d in (('fsUnderline', 'underline'),
                                         ('fsStrikeOut', 'line-through'))
                          if s in styles) or 'none'
    return [
        # The layout's height is the em height, the character height
        # without the internal leading.
        'font: %s %s %s "%s", %s' % ('italic' if 'fsItalic' in styles else 'normal',
                                     weight, length(font['Height']), family, generic),
        # As on the desktop, no kerning (the shorthand above resets it).
        'font-kerning: none',
        'color: %s' % colour(font['Color']),
        'text-decoration: %s' % decoration,
    ]


def box_rules(p, with_height=True):
    rules = ['left: %s' % length(p['Left']), 'top: %s' % length(p['Top'])]
    rules.append('width: %s' % length(p['Width']))
    if with_height:
        rules.append('height: %s' % length(p['Height']))
    return rules


def style_digest(css):
    """The policy's source for a style element holding `css`."""
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(css.encode('utf-8')).digest()).decode()


def render(facts, faces, touch):
    """The page and the faces' stylesheet; `faces` are the font files
    cut_faces wrote, with their unicode ranges, `touch` the touch layout's
    rules."""
    layout = facts['layout']
    form = layout['properties']
    controls = layout['controls']
    styles = []
    body = []
    buttons = []

    captions = touch_layout.captions_of(controls)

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
            width = design_width(face_of(p['Font']), p['Caption'], p['Font']['Height'])
            if p['Caption']:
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
            if name in facts['calculate']['inputs']:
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
            jpeg, src, src2x = PICTURES[p['Picture']]
            with Image.open(RESOURCES / jpeg) as picture:
                width, height = picture.size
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
    face_colour = layout['colour']

    face_rules = '\n'.join(
        '@font-face { font-family: "%s"; font-weight: %d; font-display: swap; '
        'src: url("%s") format("woff2"); unicode-range: %s; }' % f for f in faces)
    rules = '\n'.join('%s { %s; }' % (s, '; '.join(r)) for s, r in styles)
    stylesheet = STYLESHEET.format(
        message_view=(Path(__file__).parent / 'message-view.css').read_text(encoding='utf-8'),
        face=face_colour,
        window=colour('clWindow'), window_text=colour('clWindowText'),
        width=client_width, height=client_height, rules=rules)
    for css in (stylesheet, touch):
        if '</' in css:
            raise LayoutError('a style would end its element early')
    return PAGE.format(
        lang='pt-BR', title=html.escape(caption), face=face_colour,
        policy=POLICY % ' '.join(style_digest(css) for css in (stylesheet, touch)),
        description=html.escape(DESCRIPTION),
        stylesheet=stylesheet, touch=touch,
        controls='\n'.join('  ' + line for line in body),
        inputs=html.escape(' '.join(facts['calculate']['inputs'])),
        result=html.escape(facts['calculate']['result']),
        box_caption=html.escape(facts['title']),
        full_stop=html.escape(facts['full_stop']),
        no_full_stop_after=html.escape(json.dumps(facts['no_full_stop_after'])),
        touch_media=html.escape(touch_layout.media(client_width))), face_rules + '\n'


def caption_width(control, size):
    p = control['properties']
    return design_width(face_of(p['Font']), p['Caption'], size)


def drawn_texts(facts):
    """What the page draws in each face it serves: the layout's captions and
    texts, the error box's, and in the fields' and the box's faces what a
    person types. The box shows the number core's messages, in ASCII
    letters, which quote the text refused and end in a full stop."""
    layout = facts['layout']
    wanted = {face: set() for face in _sources}
    for c in layout['controls']:
        p = c['properties']
        if 'Font' in p:
            face = face_of(p['Font'])
            wanted[face] |= set(p.get('Caption', '') + p.get('Text', ''))
            if c['class'] == 'TEdit':
                wanted[face] |= set(TYPED)
    wanted[BOX_FACE] |= set(facts['title'] + 'OK' + TYPED + "'" + facts['full_stop'])
    return {face: ''.join(sorted(text)) for face, text in wanted.items() if text}


# The page's first script (web/early.js), after the window's controls,
# deferred: it enables the buttons and keeps their early presses; once the
# page is drawn it applies the faces' stylesheet (linked for print until
# then, so that the first paint waits for no face), asks for the modules
# and the number core, and runs the page's module.
EARLY = '<script src="early.js" defer data-buttons="%s" data-ahead="%s"></script>'


# The modules the page's module imports. (The core is fetched by the script
# itself: a preload of it was fetched twice by WebKit.)
AHEAD = [
    ['modulepreload', 'freijo-core.js', None, None],
    ['modulepreload', 'shell.js', None, None],
]


# Scripts are the site's own files ('wasm-unsafe-eval' lets them compile
# the number core), and so are faces, pictures, what is fetched and the
# service worker; styles are the site's own files or the page's two style
# elements, each allowed by its digest (%s); no plugins, no <base>, no
# form sent anywhere.
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' %s; "
          "object-src 'none'; base-uri 'none'; form-action 'none'")

# What a search engine shows under the page's title: what it does, in the
# page's language.
DESCRIPTION = ('Calcula a carga de ruptura de um sarrafo de freijó no ensaio de flexão, '
               'a partir da distância entre apoios, da largura e da altura do sarrafo '
               'e da tensão de tração da madeira.')

PAGE = '''<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{policy}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="{description}">
<meta name="color-scheme" content="light">
<meta name="theme-color" content="{face}">
<title>{title}</title>
<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="mainicon.png" sizes="32x32" type="image/png">
<link rel="icon" href="mainicon@2x.png" sizes="64x64" type="image/png">
<link rel="apple-touch-icon" href="freijo-256.png">
<style>{stylesheet}</style>
<style id="TouchLayout" media="{touch_media}">{touch}</style>
<link id="Faces" rel="stylesheet" href="faces.css" media="print">
</head>
<body>
<main id="Form1" data-inputs="{inputs}" data-result="{result}">
{controls}
  <div id="Status" class="status" role="status"></div>
  <dialog id="ErrorBox" role="alertdialog" aria-labelledby="ErrorCaption" aria-describedby="ErrorText"
    data-full-stop="{full_stop}" data-no-full-stop-after="{no_full_stop_after}">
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
</body>
</html>
'''

STYLESHEET = ''':root {{ color-scheme: light; --u: min(1px, calc(100vw / {width})); }}
html, body {{ margin: 0; background: {face}; color: {window_text}; }}
#Form1 {{ position: relative; width: calc({width} * var(--u)); height: calc({height} * var(--u));
  overflow: hidden; overflow: clip; background: {face}; }}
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
{message_view}'''


def manifest(layout):
    caption = layout['properties']['Caption']
    face = layout['colour']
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
        find_sources(facts)
        faces = cut_faces(drawn_texts(facts), _sources, out / 'fonts')
        copy_licences(_sources, out / 'fonts')
        page, face_sheet = render(facts, faces, touch_layout.stylesheet(
            layout, facts['calculate']['result'], caption_width))
        module = core_module(facts)
    except (LayoutError, KeyError, OSError, subprocess.CalledProcessError) as error:
        print('render_page.py: %s: %s' % (sys.argv[1], error), file=sys.stderr)
        return 1
    (out / 'index.html').write_text(page, encoding='utf-8')
    (out / 'faces.css').write_text(face_sheet, encoding='utf-8')
    (out / 'freijo-core.js').write_text(module, encoding='utf-8')
    (out / 'manifest.webmanifest').write_text(
        json.dumps(manifest(layout), ensure_ascii=False, indent=2) + '\n', encoding='utf-8')
    return 0


if __name__ == '__main__':
    sys.exit(main())
