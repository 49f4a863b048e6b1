#!/usr/bin/env python3
"""Holds ui/layout_dump to the layout it reads: every property the layout
stores comes out as stored, and nothing comes out that the layout does not
store but the reader's own defaults; edit boxes and buttons, and they alone,
are windowed; a faulty layout prints the reader's
faults and no JSON.

    layout_dump_check.py LAYOUT_DUMP LAYOUT
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

# What the reader fills in where the layout stores nothing.
DEFAULTS = {'Left': 0, 'Top': 0, 'Width': 0, 'Height': 0, 'PixelsPerInch': 96,
            'Style': [], 'Color': 'clWindowText'}


def compare(stored, dumped, place, faults):
    for key, value in stored.items():
        if key not in dumped:
            faults.append('%s.%s: stored, not dumped' % (place, key))
        elif isinstance(value, dict):
            compare(value, dumped[key], place + '.' + key, faults)
        elif dumped[key] != value:
            faults.append('%s.%s: stored %r, dumped %r' % (place, key, value, dumped[key]))
    for key, value in dumped.items():
        if key not in stored and DEFAULTS.get(key, object()) != value:
            faults.append('%s.%s: dumped %r, not stored' % (place, key, value))


def main():
    dump, layout_path = sys.argv[1], Path(sys.argv[2])
    # A cross build's dump runs under the build's emulator (qemu-user).
    dump = shlex.split(os.environ.get('FREIJO_TEST_EMULATOR', '')) + [dump]
    faults = []
    layout = json.loads(layout_path.read_text(encoding='utf-8'))
    facts = json.loads(subprocess.run(dump + [str(layout_path)], check=True,
                                      capture_output=True).stdout)
    dumped = facts['layout']
    for key in ('object', 'class'):
        if dumped[key] != layout[key]:
            faults.append('%s: %r, dumped %r' % (key, layout[key], dumped[key]))
    compare(layout['properties'], dumped['properties'], 'properties', faults)
    names = [c['object'] for c in layout['controls']]
    if [c['object'] for c in dumped['controls']] != names:
        faults.append('controls: not in the layout\'s order')
    for stored, out in zip(layout['controls'], dumped['controls']):
        if out['class'] != stored['class']:
            faults.append('%s: class %r dumped as %r' % (stored['object'], stored['class'],
                                                         out['class']))
        compare(stored['properties'], out['properties'], stored['object'], faults)
        if out['windowed'] != (stored['class'] in ('TEdit', 'TButton')):
            faults.append('%s: windowed dumped as %r' % (stored['object'], out['windowed']))
    for key in ('frame', 'colours', 'title', 'outcomes', 'calculate', 'full_stop',
                'no_full_stop_after'):
        if key not in facts:
            faults.append('%s: missing' % key)
    # The window's face in the colour it stores.
    stored_colour = facts['colours'].get(layout['properties'].get('Color'))
    if dumped.get('colour') != stored_colour:
        faults.append('colour: %r, its stored colour is %r' % (dumped.get('colour'),
                                                               stored_colour))
    # The command's fields: four inputs and a result, every one an edit box.
    edits = {c['object'] for c in layout['controls'] if c['class'] == 'TEdit'}
    fields = facts.get('calculate', {})
    named = fields.get('inputs', []) + [fields.get('result')]
    if len(set(named)) != 5 or not set(named) <= edits:
        faults.append('calculate: %r are not five of the edit boxes %s' % (fields, sorted(edits)))
    # No full stop after a control character, the space or ASCII's signs up
    # to "." itself; one after "/", digits, letters and beyond ASCII.
    none_after = ''.join(map(chr, range(0x2F)))
    if facts.get('no_full_stop_after') != none_after:
        faults.append('no_full_stop_after: %r' % facts.get('no_full_stop_after'))

    # A misspelt style: the reader's fault, with its place, and no output.
    label = next(i for i, c in enumerate(layout['controls']) if c['class'] == 'TLabel')
    layout['controls'][label]['properties']['Font']['Style'] = ['fsBlink']
    with tempfile.NamedTemporaryFile('w', suffix='.layout', encoding='utf-8') as bad:
        json.dump(layout, bad)
        bad.flush()
        run = subprocess.run(dump + [bad.name], capture_output=True, text=True)
    expected = 'controls[%d] (%s).properties.Font.Style[0]: unknown font style fsBlink' % (
        label, layout['controls'][label]['object'])
    if run.returncode != 1 or run.stdout or expected not in run.stderr:
        faults.append('a bad layout gave exit %d, output %r, errors %r'
                      % (run.returncode, run.stdout[:80], run.stderr))

    for fault in faults:
        print('layout_dump_check: %s' % fault, file=sys.stderr)
    print('layout_dump_check: %d controls, %d faults' % (len(names), len(faults)))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
