#!/usr/bin/env python3
"""The built page's head, read without a browser: the description a search
engine shows, and the Content-Security-Policy's pins of the page's own style
elements.

    tests/web/page_head_test.py SITE

SITE is a folder tools/build-web.sh wrote (WEB_SITE where SITE is not given,
build/web-site by default).
"""
import base64
import hashlib
import html.parser
import json
import os
import sys
import unittest
from pathlib import Path

SITE = Path(os.environ.get('WEB_SITE', 'build/web-site'))


class _Head(html.parser.HTMLParser):
    """The page's language, its meta elements and the text of each style
    and script element in it."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lang, self.metas, self.inline, self._open = None, [], [], None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'html':
            self.lang = attrs.get('lang')
        elif tag == 'meta':
            self.metas.append(attrs)
        elif tag in ('style', 'script') and 'src' not in attrs:
            self._open = [tag, '']
            self.inline.append(self._open)

    def handle_data(self, data):
        if self._open is not None:
            self._open[1] += data

    def handle_endtag(self, tag):
        self._open = None


def read_head():
    head = _Head()
    head.feed((SITE / 'index.html').read_text(encoding='utf-8'))
    return head


def digest(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode('utf-8')).digest()).decode()


class Description(unittest.TestCase):
    # One description, in the page's language, that says what the page
    # computes: its result's caption is in it. Short enough for a search
    # engine to show whole.
    def test_description(self):
        head = read_head()
        found = [m.get('content', '') for m in head.metas if m.get('name') == 'description']
        self.assertEqual(len(found), 1, found)
        description = found[0]
        self.assertEqual(head.lang, 'pt-BR')
        manifest = json.loads((SITE / 'manifest.webmanifest').read_text(encoding='utf-8'))
        self.assertEqual(manifest['lang'], head.lang)
        self.assertIn('carga de ruptura', description.lower())
        self.assertNotIn(manifest['name'].lower(), description.lower(),
                         'the description says more than the title')
        self.assertTrue(50 <= len(description) <= 200, len(description))
        self.assertEqual(description, description.strip())


class InlinePins(unittest.TestCase):
    # Each style element of the page is allowed by its own digest, so the
    # browser applies it; nothing inline is allowed by anything looser, and
    # no inline script is allowed at all.
    def test_each_style_pinned(self):
        head = read_head()
        policy = [m['content'] for m in head.metas
                  if m.get('http-equiv', '').lower() == 'content-security-policy']
        self.assertEqual(len(policy), 1)
        directives = {d.split()[0]: d.split()[1:] for d in policy[0].split(';') if d.strip()}
        styles = [text for tag, text in head.inline if tag == 'style']
        self.assertGreaterEqual(len(styles), 2)
        pins = [source for source in directives['style-src'] if source.startswith("'sha")]
        self.assertEqual(sorted(pins), sorted(digest(text) for text in styles))
        self.assertEqual([tag for tag, _ in head.inline], ['style'] * len(styles))
        for name in ('script-src', 'style-src'):
            self.assertNotIn("'unsafe-inline'", directives[name])
            self.assertNotIn("'unsafe-hashes'", directives[name])
        self.assertFalse([s for s in directives['script-src'] if s.startswith("'sha")])


if __name__ == '__main__':
    if len(sys.argv) > 1:
        SITE = Path(sys.argv.pop(1))
    unittest.main()
