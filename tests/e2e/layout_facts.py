#!/usr/bin/env python3
"""What the window checks look for that the layout decides, as the layout
reader reads it: the reader's dump (ui/layout_dump) of
resources/tform1.layout, so that no check restates the layout or reads it
another way:

    title        the main window's caption
    outer        its stored outer rectangle, frame included: "X,Y WxH"
    extent_w/_h  the area its controls take, in window pixels
    controls     each control's properties, by its name (not printed)

The dump is the program FREIJO_LAYOUT_DUMP names, else the newest
layout_dump of a build tree under build/ at the top of the tree.

    layout_facts.py [LAYOUT]        prints them as shell assignments
                                    (layout_title=..., ...)
"""
import glob
import json
import os
import shlex
import subprocess
import sys

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
DEFAULT = os.path.join(TOP, 'resources', 'tform1.layout')


def dump_program():
    named = os.environ.get('FREIJO_LAYOUT_DUMP')
    if named:
        return named
    built = [path for path in glob.glob(os.path.join(TOP, 'build', '**', 'layout_dump'),
                                        recursive=True) if os.access(path, os.X_OK)]
    if not built:
        raise SystemExit('layout_facts: no layout_dump built under %s/build (build the '
                         'tree, or name it in FREIJO_LAYOUT_DUMP)' % TOP)
    return max(built, key=os.path.getmtime)


def controls(entries):
    for entry in entries:
        yield entry
        yield from controls(entry.get('controls', []))


def facts(path=DEFAULT, dump=None):
    printed = subprocess.run([dump or dump_program(), path], capture_output=True)
    if printed.returncode != 0:
        raise SystemExit('layout_facts: the dump of %s failed: %s'
                         % (path, printed.stderr.decode('utf-8', 'replace')))
    form = json.loads(printed.stdout)['layout']
    p = form['properties']
    placed = [c['properties'] for c in controls(form.get('controls', []))]
    return {
        'title': p['Caption'],
        'outer': '%d,%d %dx%d' % (p['Left'], p['Top'], p['Width'], p['Height']),
        'extent_w': max(c['Left'] + c['Width'] for c in placed),
        'extent_h': max(c['Top'] + c['Height'] for c in placed),
        'controls': {c['object']: c['properties']
                     for c in controls(form.get('controls', []))},
    }


def main(argv):
    if len(argv) > 1:
        sys.exit(__doc__)
    for name, value in facts(*argv).items():
        if isinstance(value, dict):
            continue
        print('layout_%s=%s' % (name, shlex.quote(str(value))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
