#!/usr/bin/env python3
"""Holds the web edition's number core, run through the page's own module
under Node.js, against the exact model (tests/model/model.py): the same kind
of calculate cases the desktop's core is checked with, for a comma and for
a full stop as the decimal separator, text for text.

    check_core_module.py SITE [SEED] [COUNT]

SITE is a folder tools/build-web.sh wrote.
"""
import random
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / 'model'))

from check_conversions import EDGE_TEXTS, random_text  # noqa: E402
from model import breaking_load  # noqa: E402

# The start texts, the reference strengths, zeros, signs, refusals and the
# edges of binary64 and of the extended range, as the desktop's check draws
# them; then texts beyond ASCII, blanks that are no spaces and a thousands
# separator, which the page hands over as UTF-8.
FIELDS = ['63,00', '1,90', '975,00', '1120', '0', '-0', '-63', 'abc', '1E400',
          '1E300', '1E10', '1E-320', '1E-400', '1E308', '2E-308']
STRANGE = ['', ' ', '63,00 kgf', 'ãé', '٣', '６３', '63\u00a0', '\t63', ' 63 ',
           '1.120', '1,120,5', '+-1', '1E', '1e+', ',', '.', '1,5€', '𝟘', '63;00']

CASES = ['63,00|1,90|1,90|975,00', '63,00|1,90|1,90|1120', '63,00|1,90|1,90|1400',
         '0|1,90|1,90|975,00', '0|0|1,90|975,00', '63,00|0|1,90|975,00',
         '-63|1,90|1,90|975,00', 'abc|xyz|1,90|975,00', '1E400|1,90|1,90|975,00',
         '63|1E10|1E10|1E300', '1E-320|1,90|1,90|975,00']


def commands(rnd, count, separator):
    def field():
        text = rnd.choice(FIELDS + STRANGE + EDGE_TEXTS + [random_text(rnd)] * 4)
        # With a full stop as separator, most commas become full stops and
        # some stay, to be refused.
        if separator != ',' and rnd.random() < 0.8:
            text = text.replace(',', separator)
        return text
    cases = list(CASES)
    if separator != ',':
        cases += [c.replace(',', separator) for c in CASES]
    return cases + ['|'.join(field() for _ in range(4)) for _ in range(count)]


def main():
    if not 2 <= len(sys.argv) <= 4:
        print(__doc__, file=sys.stderr)
        return 2
    site = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261216
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    rnd = random.Random(seed)
    failures = total = 0
    for separator in (',', '.'):
        lines = commands(rnd, count, separator)
        result = subprocess.run(['node', str(HERE / 'core_driver.mjs'), site, separator],
                                input='\n'.join(lines) + '\n', capture_output=True,
                                text=True, encoding='utf-8', check=True)
        outputs = result.stdout.split('\n')
        for line, ours in zip(lines, outputs):
            total += 1
            expected = breaking_load(line.split('|'), separator)
            if ours != expected:
                failures += 1
                if failures <= 10:
                    print('separator %r, %r: model %r, web %r'
                          % (separator, line[:100], expected, ours))
        if len(outputs) < len(lines):
            failures += 1
            print('the driver answered %d of %d cases' % (len(outputs), len(lines)))
    print('%d passed, %d failed' % (total - failures, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
