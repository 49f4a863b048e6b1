#!/usr/bin/env python3
"""What the window checks look for that the layout decides, read from the
layout itself (resources/tform1.layout), so that no check restates it:

    title        the main window's caption
    outer        its stored outer rectangle, frame included: "X,Y WxH"
    extent_w/_h  the area its controls take, in window pixels

    layout_facts.py [LAYOUT]        prints them as shell assignments
                                    (layout_title=..., ...)
"""
import json
import os
import shlex
import sys

DEFAULT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                       'resources', 'tform1.layout')


def controls(entries):
    for entry in entries:
        yield entry
        yield from controls(entry.get('controls', []))


def facts(path=DEFAULT):
    with open(path, encoding='utf-8') as f:
        form = json.load(f)
    p = form['properties']
    placed = [c['properties'] for c in controls(form.get('controls', []))]
    return {
        'title': p['Caption'],
        'outer': '%d,%d %dx%d' % (p['Left'], p['Top'], p['Width'], p['Height']),
        'extent_w': max(c.get('Left', 0) + c.get('Width', 0) for c in placed),
        'extent_h': max(c.get('Top', 0) + c.get('Height', 0) for c in placed),
    }


def main(argv):
    if len(argv) > 1:
        sys.exit(__doc__)
    for name, value in facts(*argv).items():
        print('layout_%s=%s' % (name, shlex.quote(str(value))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
