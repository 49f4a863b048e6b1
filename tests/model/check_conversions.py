#!/usr/bin/env python3
"""Holds ParseDecimal and FormatDecimal("0.00") bit for bit against the exact
model in model.py, on random texts and values drawn to reach every path:
short and long digit strings, exponents across the whole range, results in
the denormal range and at the top of the range, binary64 values widened and
full extended significands.

    check_conversions.py [--emulator COMMAND] DRIVER [SEED] [COUNT]

COMMAND runs the driver where it cannot run by itself (a cross build:
"qemu-aarch64 -L /usr/aarch64-linux-gnu"); it is split at spaces.
"""
import random
import struct
import subprocess
import sys

from model import breaking_load, encode, format00, parse


def random_text(rnd):
    nd = rnd.choice([1, 3, 10, 18, 19, 20, 21, 25, 30, 40, 60])
    digits = ''.join(rnd.choice('0123456789') for _ in range(nd))
    pos = rnd.randint(0, nd)
    text = digits[:pos] + (',' if rnd.random() < 0.7 else '') + digits[pos:]
    if rnd.random() < 0.6:
        e = rnd.choice([rnd.randint(-60, 60), rnd.randint(-4999, 4999),
                        rnd.randint(-4960, -4900), rnd.randint(4900, 4940),
                        rnd.randint(-400, 400)])
        text += rnd.choice('Ee') + str(e)
    if rnd.random() < 0.2:
        text = '-' + text
    return text


EDGE_TEXTS = ['1E-4940', '3,6452E-4951', '1,8E-4951', '1E-4951', '5E-4952',
              '1,18973149535723176502E4932', '1,18973149535723176503E4932',
              '1,189731495357231765E4932', '1,1897314953572317651E4932',
              '0,995', '99,995', '2,675', '1E27', '1E28', '1E-27', '1E-28']


def widened(d):
    bits = struct.unpack('<Q', struct.pack('<d', d))[0]
    sign, e, frac = bits >> 63, (bits >> 52) & 0x7FF, bits & ((1 << 52) - 1)
    if e == 0:
        if frac == 0:
            return sign << 15, 0
        shift = 53 - frac.bit_length()
        return (sign << 15) | (1 - 1023 - shift + 16383), frac << (11 + shift)
    return (sign << 15) | (e - 1023 + 16383), (1 << 63) | (frac << 11)


def random_value(rnd):
    if rnd.random() < 0.5:
        while True:
            d = rnd.choice([
                rnd.uniform(-1e3, 1e3),
                rnd.uniform(-1, 1) * 10 ** rnd.randint(-30, 30),
                struct.unpack('<d', struct.pack('<Q', rnd.getrandbits(64)))[0],
                round(rnd.uniform(0, 1000), 3) + 0.005 * rnd.choice([-1, 0, 1])])
            if d == d and abs(d) != float('inf'):
                return widened(d)
    exponent = rnd.choice([rnd.randint(1, 32766), rnd.randint(16383 - 70, 16383 + 70),
                           rnd.randint(1, 40), rnd.randint(32700, 32766)])
    return (rnd.getrandbits(1) << 15) | exponent, (1 << 63) | rnd.getrandbits(63)


def run(driver, mode, lines):
    """The driver's answer to each line, one line each: an answer missing or
    extra fails the whole check before any is compared."""
    result = subprocess.run(driver + [mode], input='\n'.join(lines) + '\n',
                            capture_output=True, text=True, check=True)
    answers = result.stdout.splitlines()
    if len(answers) != len(lines):
        sys.exit('%s: the driver answered %d lines for %d inputs'
                 % (mode, len(answers), len(lines)))
    return answers


def main():
    args = sys.argv[1:]
    driver = []
    if args[:1] == ['--emulator']:
        driver = args[1].split()
        args = args[2:]
    driver.append(args[0])
    seed = int(args[1]) if len(args) > 1 else 20261215
    count = int(args[2]) if len(args) > 2 else 4000
    rnd = random.Random(seed)
    failures = 0

    texts = [random_text(rnd) for _ in range(count)] + EDGE_TEXTS
    for text, ours in zip(texts, run(driver, 'parse', texts), strict=True):
        model = parse(text)
        expected = 'ERR' if model is None else '%04x %016x' % encode(*model)
        if ours != expected:
            failures += 1
            if failures <= 10:
                print('ParseDecimal(%r): model %s, ours %s' % (text[:80], expected, ours))

    values = [random_value(rnd) for _ in range(count)]
    lines = ['%x %x' % v for v in values]
    for value, ours in zip(values, run(driver, 'format', lines), strict=True):
        expected = format00(*value)
        if ours != expected:
            failures += 1
            if failures <= 10:
                print('FormatDecimal(%04x:%016x): model %s, ours %s' % (value + (expected, ours)))

    def field(rnd):
        return rnd.choice(['63,00', '1,90', '975,00', '1120', '0', '-0', '-63',
                           'abc', '1E400', '1E300', '1E10', '1E-320', '1E-400',
                           '1E308', '2E-308', random_text(rnd)])
    commands = ['|'.join(field(rnd) for _ in range(4)) for _ in range(count // 4)]
    commands += ['63,00|1,90|1,90|975,00', '63,00|1,90|1,90|1120', '0|1,90|1,90|975,00',
                 '0|0|1,90|975,00', '63|1E10|1E10|1E300', '1E-320|1,90|1,90|975,00']
    for command, ours in zip(commands, run(driver, 'load', commands), strict=True):
        expected = breaking_load(command.split('|'))
        if ours != expected:
            failures += 1
            if failures <= 10:
                print('CalculateBreakingLoad(%s): model %s, ours %s' % (command[:100], expected, ours))

    total = len(texts) + len(values) + len(commands)
    print('%d passed, %d failed' % (total - failures, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
