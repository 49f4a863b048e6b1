"""An exact model of the two decimal conversions, written from their rules
step by step, with the x87 extended format emulated on exact fractions:
every multiplication, division and addition rounded to nearest (ties to
even) on the 64-bit significand grid, with gradual underflow and overflow to
infinity. It shares no code with the C++ and is slow, which is fine for a
few thousand cases."""
from fractions import Fraction as F

EMIN = -16382          # smallest normal binary exponent
MAXV = F((1 << 64) - 1) * F(2) ** (16383 - 63)
INF = float('inf')

def floor_log2(x):
    p, q = x.numerator, x.denominator
    k = p.bit_length() - q.bit_length()
    if (p << max(0, -k)) < (q << max(0, k)):
        k -= 1
    return k

def round_even(x):
    """The integer nearest x >= 0, ties to even."""
    fl = x.numerator // x.denominator
    rest = x - fl
    if rest > F(1, 2) or (rest == F(1, 2) and fl % 2 == 1):
        fl += 1
    return fl

def on_grid(a, significand_bits, min_exponent):
    """a > 0 rounded to `significand_bits` bits, ties to even, with gradual
    underflow below 2^min_exponent."""
    quantum = F(2) ** (max(floor_log2(a), min_exponent) - (significand_bits - 1))
    return round_even(a / quantum) * quantum

def R(x):
    """Nearest extended value, ties to even; +-inf on overflow."""
    if isinstance(x, float):
        return x
    if x == 0:
        return F(0)
    s = -1 if x < 0 else 1
    r = on_grid(abs(x), 64, EMIN)
    if r > MAXV:
        return s * INF
    return s * r

def mul(a, b):
    if isinstance(a, float): return a
    return R(a * b)
def div(a, b):
    if isinstance(a, float): return a
    return R(a / b)
def add(a, b):
    if isinstance(a, float): return a
    return R(a + b)

SMALL = [R(F(10) ** a) for a in range(32)]
MIDDLE = [R(F(10) ** (32 * b)) for b in range(16)]
LARGE = [R(F(10) ** (512 * c)) for c in range(10)]

def scale(x, n):
    m = abs(n)
    a, b, c = m % 32, (m // 32) % 16, m // 512
    op = mul if n > 0 else div
    x = op(x, SMALL[a])
    if b: x = op(x, MIDDLE[b])
    if c: x = op(x, LARGE[c])
    return x

def parse(text, sep=','):
    i, n = 0, len(text)
    while i < n and text[i] == ' ': i += 1
    neg = False
    if i < n and text[i] in '+-':
        neg = text[i] == '-'; i += 1
    acc = F(0); stepped = False; overflow = False
    while i < n and text[i] in '0123456789':
        acc = add(mul(acc, F(10)), F(int(text[i]))); i += 1; stepped = True
    f = 0
    if i < n and text[i] == sep:
        i += 1; stepped = True
        while i < n and text[i] in '0123456789':
            acc = add(mul(acc, F(10)), F(int(text[i]))); i += 1; f += 1
    if not stepped: return None
    e = 0
    if i < n and text[i] in 'Ee':
        i += 1; eneg = False
        if i < n and text[i] in '+-':
            eneg = text[i] == '-'; i += 1
        while i < n and text[i] in '0123456789' and e < 500:
            e = e * 10 + int(text[i]); i += 1
        if eneg: e = -e
    while i < n and text[i] == ' ': i += 1
    if i != n: return None
    if isinstance(acc, float): overflow = True
    sc = e - f
    if sc != 0:
        if -sc >= 5120:
            acc = F(0)
        else:
            acc = scale(acc, sc)
            if isinstance(acc, float): overflow = True
    if overflow: return None
    return (neg, acc)

def encode(neg, x):
    """(sign_exponent, significand) of an extended value."""
    if x == 0:
        return ((0x8000 if neg else 0), 0)
    e = floor_log2(x)
    if e < EMIN:
        m = x / F(2) ** (EMIN - 63)
        assert m.denominator == 1
        return ((0x8000 if neg else 0), m.numerator)
    m = x / F(2) ** (e - 63)
    assert m.denominator == 1, x
    return ((0x8000 if neg else 0) | (e + 16383), m.numerator)

def decode(se, m):
    neg = bool(se & 0x8000); e = se & 0x7FFF
    return neg, e, m

def round_int(x):
    return F(round_even(x))

def decimal_form(se, m, precision, decimals):
    neg, ef, sig = decode(se, m)
    if ef == 0: return ('', 0, False)
    if ef == 0x7FFF:
        return ('', 32767, neg) if sig == 1 << 63 else ('', -32768, False)
    if not sig >> 63: return ('', -32768, False)
    p = ef - 16383
    E = (p * 19728) // 65536 + 1
    mag = F(sig) * F(2) ** (p - 63)
    x = scale(mag, 18 - E) if 18 - E != 0 else mag
    x = round_int(x)
    if x >= 10 ** 18:
        x = div(x, F(10)); E += 1
    x = round_int(x)
    digits = '%018d' % int(x)
    D = precision if decimals is None else min(E + decimals, precision)
    if D < 0: return ('', 0, False)
    if D >= 18:
        d = digits.rstrip('0')
        return (d, E, neg) if d else ('', 0, False)
    if digits[D] >= '5':
        keep = list(digits[:D]); i = D - 1
        while i >= 0 and keep[i] == '9':
            keep[i] = '0'; i -= 1
        if i < 0: return ('1', E + 1, neg)
        keep[i] = chr(ord(keep[i]) + 1)
        d = ''.join(keep).rstrip('0')
        return (d, E, neg)
    d = digits[:D].rstrip('0')
    return (d, E, neg) if d else ('', 0, False)

def format00(se, m, sep=','):
    d, E, neg = decimal_form(se, m, 18, 2)
    if E in (32767, -32768) or E > 18:
        d, E, neg = decimal_form(se, m, 15, None)
        if E == -32768: return 'NAN'
        if E == 32767: return ('-' if neg else '') + 'INF'
        out = ('-' if neg else '') + d[0]
        if len(d) > 1: out += sep + d[1:]
        return out + 'E' + str(E - 1)
    out = '-' if neg else ''
    if E >= 1 and d:
        out += ''.join(d[i] if i < len(d) else '0' for i in range(E))
    else:
        out += '0'
    out += sep
    for j in range(2):
        idx = E + j
        out += d[idx] if d and 0 <= idx < len(d) else '0'
    return out


# binary64, for the calculate command's inputs and result.
DBL_MAX = F((1 << 53) - 1) * F(2) ** (1023 - 52)


def narrow(x):
    """Nearest binary64 value (ties to even); None on overflow."""
    if isinstance(x, float):
        return None
    if x == 0:
        return F(0)
    s = -1 if x < 0 else 1
    r = on_grid(abs(x), 53, -1022)
    return None if r > DBL_MAX else s * r


def breaking_load(fields, sep=','):
    """The result field's text, or 'Class message' for the error raised."""
    inputs = []
    for text in fields:
        read = parse(text, sep)
        if read is None:
            return "EConvertError '%s' is not a valid floating point value" % text
        neg, value = read
        value = narrow(value)
        if value is None:
            return 'EOverflow Floating point overflow'
        inputs.append((neg, value))
    (lneg, L), (_, b), (_, h), (_, sigma) = inputs
    # Signs only matter for zero divisors and the result's sign; carry them
    # on the values themselves (a negative zero stays a zero).
    bs, hs, ss = [(-v if n else v) if v else v for n, v in inputs[1:]]
    numerator = mul(mul(mul(mul(bs, hs), hs), ss), F(4))
    denominator = mul(F(6), -L if lneg else L)
    if denominator == 0:
        if numerator == 0:
            return 'EInvalidOp Invalid floating point operation'
        return 'EZeroDivide Floating point division by zero'
    load = narrow(div(numerator, denominator))
    if load is None:
        return 'EOverflow Floating point overflow'
    if load == 0:
        return format00(0, 0, sep) + ' kgf'
    return format00(*encode(load < 0, abs(load)), sep) + ' kgf'
