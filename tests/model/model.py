"""An exact model of the two decimal conversions, written from their rules
step by step, with the x87 extended format emulated on exact fractions:
every multiplication, division and addition rounded to nearest (ties to
even) on the 64-bit significand grid, with gradual underflow and overflow to
infinity. It shares no code with the C++ and is slow, which is fine for a
few thousand cases.

An extended value is a Fraction, or the float +inf or -inf once a step has
overflowed; an overflowed value stays as it is through later steps."""
from fractions import Fraction

DIGITS = '0123456789'

# The extended format: 64-bit significand, smallest normal binary exponent,
# largest finite value.
EXTENDED_BITS = 64
EXTENDED_MIN_EXPONENT = -16382
EXTENDED_MAX = Fraction((1 << 64) - 1) * Fraction(2) ** (16383 - 63)
EXTENDED_BIAS = 16383
SIGN_BIT = 0x8000
EXPONENT_FIELD = 0x7FFF
INTEGER_BIT = 1 << 63

# binary64, for the calculate command's inputs and result.
DOUBLE_BITS = 53
DOUBLE_MIN_EXPONENT = -1022
DOUBLE_MAX = Fraction((1 << 53) - 1) * Fraction(2) ** (1023 - 52)

INFINITY = float('inf')

# The decimal form's marks for an infinity and a NaN.
INFINITY_EXPONENT = 32767
NAN_EXPONENT = -32768


def overflowed(x):
    return isinstance(x, float)


def floor_log2(x):
    """The power of two p with 2^p <= x < 2^(p+1), for x > 0."""
    numerator, denominator = x.numerator, x.denominator
    power = numerator.bit_length() - denominator.bit_length()
    if (numerator << max(0, -power)) < (denominator << max(0, power)):
        power -= 1
    return power


def round_even(x):
    """The integer nearest x >= 0, ties to even."""
    whole = x.numerator // x.denominator
    rest = x - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole


def on_grid(magnitude, significand_bits, min_exponent):
    """magnitude > 0 rounded to `significand_bits` bits, ties to even, with
    gradual underflow below 2^min_exponent."""
    lowest_bit = max(floor_log2(magnitude), min_exponent) - (significand_bits - 1)
    quantum = Fraction(2) ** lowest_bit
    return round_even(magnitude / quantum) * quantum


def nearest_extended(x):
    """Nearest extended value, ties to even; +-inf on overflow."""
    if overflowed(x):
        return x
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    rounded = on_grid(abs(x), EXTENDED_BITS, EXTENDED_MIN_EXPONENT)
    if rounded > EXTENDED_MAX:
        return sign * INFINITY
    return sign * rounded


def mul(a, b):
    if overflowed(a):
        return a
    return nearest_extended(a * b)


def div(a, b):
    if overflowed(a):
        return a
    return nearest_extended(a / b)


def add(a, b):
    if overflowed(a):
        return a
    return nearest_extended(a + b)


# The three tables of powers of ten; index 0 of MIDDLE and LARGE is unused.
SMALL = [nearest_extended(Fraction(10) ** a) for a in range(32)]
MIDDLE = [nearest_extended(Fraction(10) ** (32 * b)) for b in range(16)]
LARGE = [nearest_extended(Fraction(10) ** (512 * c)) for c in range(10)]


def scale(x, power):
    """x times (power > 0) or over (power < 0) 10^|power|, by the tables:
    the small factor always, then the middle and large ones when not 1."""
    magnitude = abs(power)
    small, middle, large = magnitude % 32, (magnitude // 32) % 16, magnitude // 512
    operation = mul if power > 0 else div
    x = operation(x, SMALL[small])
    if middle:
        x = operation(x, MIDDLE[middle])
    if large:
        x = operation(x, LARGE[large])
    return x


def parse(text, separator=','):
    """(negative, magnitude) of the text's value, or None when it is refused."""
    length = len(text)
    position = 0

    def at(characters):
        return position < length and text[position] in characters

    while at(' '):
        position += 1
    negative = False
    if at('+-'):
        negative = text[position] == '-'
        position += 1

    accumulator = Fraction(0)
    stepped = False
    while at(DIGITS):
        accumulator = add(mul(accumulator, Fraction(10)), Fraction(int(text[position])))
        position += 1
        stepped = True
    fraction_digits = 0
    if at(separator):
        position += 1
        stepped = True
        while at(DIGITS):
            accumulator = add(mul(accumulator, Fraction(10)), Fraction(int(text[position])))
            position += 1
            fraction_digits += 1
    if not stepped:
        return None

    exponent = 0
    if at('Ee'):
        position += 1
        exponent_negative = False
        if at('+-'):
            exponent_negative = text[position] == '-'
            position += 1
        while at(DIGITS) and exponent < 500:
            exponent = exponent * 10 + int(text[position])
            position += 1
        if exponent_negative:
            exponent = -exponent

    while at(' '):
        position += 1
    if position != length:
        return None

    too_large = overflowed(accumulator)
    power = exponent - fraction_digits
    if power != 0:
        if -power >= 5120:
            accumulator = Fraction(0)
        else:
            accumulator = scale(accumulator, power)
            too_large = too_large or overflowed(accumulator)
    if too_large:
        return None
    return (negative, accumulator)


def encode(negative, magnitude):
    """(sign_exponent, significand) of an extended value."""
    sign = SIGN_BIT if negative else 0
    if magnitude == 0:
        return (sign, 0)
    power = floor_log2(magnitude)
    if power < EXTENDED_MIN_EXPONENT:
        significand = magnitude / Fraction(2) ** (EXTENDED_MIN_EXPONENT - 63)
        assert significand.denominator == 1
        return (sign, significand.numerator)
    significand = magnitude / Fraction(2) ** (power - 63)
    assert significand.denominator == 1, magnitude
    return (sign | (power + EXTENDED_BIAS), significand.numerator)


def decimal_form(sign_exponent, significand, precision, decimals):
    """(digits, exponent, negative) with the magnitude 0.digits x 10^exponent;
    decimals None means no limit on decimals."""
    negative = bool(sign_exponent & SIGN_BIT)
    exponent_field = sign_exponent & EXPONENT_FIELD
    zero = ('', 0, False)
    if exponent_field == 0:
        return zero
    if exponent_field == EXPONENT_FIELD:
        if significand == INTEGER_BIT:
            return ('', INFINITY_EXPONENT, negative)
        return ('', NAN_EXPONENT, False)
    if not significand & INTEGER_BIT:
        return ('', NAN_EXPONENT, False)

    binary_power = exponent_field - EXTENDED_BIAS
    exponent = (binary_power * 19728) // 65536 + 1
    magnitude = Fraction(significand) * Fraction(2) ** (binary_power - 63)
    scaled = scale(magnitude, 18 - exponent) if 18 - exponent != 0 else magnitude
    scaled = Fraction(round_even(scaled))
    if scaled >= 10 ** 18:
        scaled = div(scaled, Fraction(10))
        exponent += 1
    scaled = Fraction(round_even(scaled))
    eighteen = '%018d' % int(scaled)

    cut = precision if decimals is None else min(exponent + decimals, precision)
    if cut < 0:
        return zero
    if cut >= 18:
        digits = eighteen.rstrip('0')
        return (digits, exponent, negative) if digits else zero
    if eighteen[cut] >= '5':
        kept = list(eighteen[:cut])
        place = cut - 1
        while place >= 0 and kept[place] == '9':
            kept[place] = '0'
            place -= 1
        if place < 0:
            return ('1', exponent + 1, negative)
        kept[place] = chr(ord(kept[place]) + 1)
        return (''.join(kept).rstrip('0'), exponent, negative)
    digits = eighteen[:cut].rstrip('0')
    return (digits, exponent, negative) if digits else zero


def format00(sign_exponent, significand, separator=','):
    """FormatDecimal("0.00", value)."""
    digits, exponent, negative = decimal_form(sign_exponent, significand, 18, 2)
    minus = '-' if negative else ''
    if exponent in (INFINITY_EXPONENT, NAN_EXPONENT) or exponent > 18:
        digits, exponent, negative = decimal_form(sign_exponent, significand, 15, None)
        minus = '-' if negative else ''
        if exponent == NAN_EXPONENT:
            return 'NAN'
        if exponent == INFINITY_EXPONENT:
            return minus + 'INF'
        text = minus + digits[0]
        if len(digits) > 1:
            text += separator + digits[1:]
        return text + 'E' + str(exponent - 1)

    text = minus
    if exponent >= 1 and digits:
        text += ''.join(digits[i] if i < len(digits) else '0' for i in range(exponent))
    else:
        text += '0'
    text += separator
    for place in range(2):
        index = exponent + place
        text += digits[index] if digits and 0 <= index < len(digits) else '0'
    return text


def narrow(x):
    """Nearest binary64 value (ties to even); None on overflow."""
    if overflowed(x):
        return None
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    rounded = on_grid(abs(x), DOUBLE_BITS, DOUBLE_MIN_EXPONENT)
    return None if rounded > DOUBLE_MAX else sign * rounded


def breaking_load(fields, separator=','):
    """The result field's text, or 'Class message' for the error raised."""
    inputs = []
    for text in fields:
        read = parse(text, separator)
        if read is None:
            return "EConvertError '%s' is not a valid floating point value" % text
        negative, magnitude = read
        value = narrow(magnitude)
        if value is None:
            return 'EOverflow Floating point overflow'
        inputs.append((negative, value))

    # Signs only matter for zero divisors and the result's sign; carry them
    # on the values themselves (a negative zero stays a zero).
    def signed(entry):
        negative, value = entry
        return -value if negative and value else value

    span, width, height, stress = (signed(entry) for entry in inputs)
    numerator = mul(mul(mul(mul(width, height), height), stress), Fraction(4))
    denominator = mul(Fraction(6), span)
    if denominator == 0:
        if numerator == 0:
            return 'EInvalidOp Invalid floating point operation'
        return 'EZeroDivide Floating point division by zero'
    load = narrow(div(numerator, denominator))
    if load is None:
        return 'EOverflow Floating point overflow'
    if load == 0:
        return format00(0, 0, separator) + ' kgf'
    return format00(*encode(load < 0, abs(load)), separator) + ' kgf'
