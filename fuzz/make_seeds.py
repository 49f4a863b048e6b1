#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets, fuzz/corpus/<target>/, from
the edge cases of the decimal conversions and the calculate command.

    python3 fuzz/make_seeds.py

Each seed starts with the three bytes every target reads first: the
separator (0: comma, 1: full stop; bit 1 for format_decimal: use the pattern
text), the caller's x87 setting (bits 0-1 precision, 2-3 rounding) and the
flags it left raised. Existing seeds are replaced; the file names say what
each one holds.
"""

import hashlib
import os
import shutil
import struct
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

COMMA, FULL_STOP = 0, 1
# The program's own setting (64-bit significand, nearest) with no flags, and
# two setups a careless caller might leave: 24-bit significand rounding
# down with every flag raised, 53-bit truncating with overflow raised.
PROGRAM = (0x03, 0x00)
SLOPPY = (0x04, 0x3F)
DOUBLE_TRUNC = (0x0E, 0x08)


def header(separator, state=PROGRAM, pattern_text=False):
    return bytes([separator | (2 if pattern_text else 0), state[0], state[1]])


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    digest = hashlib.sha1(data).hexdigest()[:8]
    safe = "".join(c if (c.isascii() and c.isalnum()) or c in "-_." else "_"
                   for c in name)[:60]
    with open(os.path.join(folder, f"{safe}-{digest}"), "wb") as f:
        f.write(data)


# --- ParseDecimal -----------------------------------------------------------

PARSE_COMMA = [
    "63,00", "1,90", "975,00", "1120", "1400", " 12 ", "   12   ", "   ", "",
    "\t12", "12\t", "12\n", "5,", ",5", ",", "-,", "-0", "+5", "-63",
    "+", "-", "--5", "+-5", "- 5", "1.90", "1.000,00", "1 000",
    "1,5E3", "1,5e3", "1,9e-2", "1E", "1E+", "1e-", "E5", ",E5", "e",
    "1E0000000003", "1E4932", "1,18E4932", "1,19E4932", "1E4999",
    "1E5000", "1E-4999", "0E4999", "1E-4999", "1E-5000", "0E5000",
    "1E00005000", "1E400", "-1E400", "1E-400", "1,,5", "1,5,", "1e5e5",
    "1E 5", "1 E5", "0x10", "inf", "nan", "12\u00a0", "1\u00b2", "\uff11\uff12",
    "12\0", "abc", "xyz", "18446744073709551615", "18446744073709551616",
    "18446744073709551617", "1234567890123456789", "12345678901234567890",
    "9999999999999999999E27", "9999999999999999999E-27",
    ",000000000000000000000000001", "1E27", "1E-27", "1E28", "1E-28",
    "3,6452E-4951", "1E-4952", "1E-4940", "007,50",
    "123456789,0123456789", "1,7976931348623157E308", "4,9E-324",
]

LONG_PARSE_COMMA = {
    "1_and_4932_zeros": "1" + "0" * 4932,
    "4933_nines": "9" * 4933,
    "comma_5000_nines": "," + "9" * 5000,
    "300_ones_E-4819": "," + "1" * 300 + "E-4819",
    "300_ones_E-4830": "," + "1" * 300 + "E-4830",
    "300_digits": "".join(str(i % 10) for i in range(1, 301)),
    "300_digits_refused_at_end": "7" * 299 + "x",
    "scale_-5119": "1" + "0" * 200 + "," + "0" * 120 + "E-4999",
    "scale_-5120": "1" + "0" * 199 + "," + "0" * 121 + "E-4999",
    "many_leading_zeros": "0" * 3000 + "1,5",
    "many_spaces": " " * 2000 + "1,5" + " " * 2000,
}


def parse_seeds():
    for text in PARSE_COMMA:
        data = text.encode("utf-8")
        write("parse_decimal", "comma_" + text, header(COMMA) + data)
        write("parse_decimal", "stop_" + text,
              header(FULL_STOP) + data.replace(b",", b"."))
    for name, text in LONG_PARSE_COMMA.items():
        write("parse_decimal", "comma_" + name, header(COMMA) + text.encode())
    # Windows-1252 bytes, as a Latin-1 paste would bring them.
    for text in ["12\xa0", "1\xb2", "\xff", "75\xba"]:
        write("parse_decimal", "latin1_" + text,
              header(COMMA) + text.encode("latin-1"))
    # The comma texts read with a full stop: refused, not misread.
    for text in ["63,00", "1,90", "975,00"]:
        write("parse_decimal", "stop_reads_" + text,
              header(FULL_STOP) + text.encode())
    for state, label in [(SLOPPY, "sloppy"), (DOUBLE_TRUNC, "double_trunc")]:
        for text in ["1,90", "1E4932", "1,19E4932", "12345678901234567890",
                     "1E-4940", "abc"]:
            write("parse_decimal", f"{label}_{text}",
                  header(COMMA, state) + text.encode())


# --- FormatDecimal ----------------------------------------------------------

def extended(sign, exponent, significand):
    return struct.pack("<QH", significand, (sign << 15) | exponent)


def extended_from(value):
    """Nearest extended value to a Fraction (ties to even), as 10 bytes."""
    if value == 0:
        return extended(0, 0, 0)
    sign = 1 if value < 0 else 0
    value = abs(value)
    p = value.numerator.bit_length() - value.denominator.bit_length()
    while Fraction(2) ** p > value:
        p -= 1
    while Fraction(2) ** (p + 1) <= value:
        p += 1
    scaled = value / Fraction(2) ** (p - 63)
    significand = scaled.numerator // scaled.denominator
    rest = scaled - significand
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and significand & 1):
        significand += 1
        if significand >> 64:
            significand >>= 1
            p += 1
    return extended(sign, p + 16383, significand)


def from_double(d):
    return extended_from(Fraction(d))


TOP = 1 << 63
DOUBLES = {
    "defaults_70.77": 70.76746031746032, "zero": 0.0, "0.5": 0.5,
    "0.125": 0.125, "-0.125": -0.125, "0.005": 0.005, "0.001": 0.001,
    "-0.004": -0.004, "-0.005": -0.005, "2.675": 2.675,
    "0.994999": 0.994999, "0.995": 0.995, "99.995": 99.995,
    "1234567.891": 1234567.891, "999999999999999.875": 999999999999999.875,
    "1000000000000000.125": 1000000000000000.125,
    "999999999999999872": 999999999999999872.0, "1e18": 1e18,
    "1.5e20": 1.5e20, "-1e20": -1e20, "dbl_max": 1.7976931348623157e308,
    "dbl_true_min": 5e-324, "81.29": 81.29, "101.61": 101.61,
    "-70.77": -70.76746031746032,
}
EXTENDED = {
    "minus_zero": extended(1, 0, 0),
    "inf": extended(0, 0x7FFF, TOP),
    "minus_inf": extended(1, 0x7FFF, TOP),
    "qnan": extended(0, 0x7FFF, TOP | (1 << 62)),
    "minus_qnan": extended(1, 0x7FFF, TOP | (1 << 62)),
    "snan": extended(0, 0x7FFF, TOP | 1),
    "pseudo_infinity": extended(0, 0x7FFF, 0),
    "pseudo_nan": extended(1, 0x7FFF, 0x1234),
    "pseudo_denormal": extended(0, 0, TOP | 0x5),
    "minus_pseudo_denormal": extended(1, 0, TOP),
    "denormal_true_min": extended(0, 0, 1),
    "denormal_large": extended(1, 0, TOP - 1),
    "unnormal_one": extended(0, 16383, 1 << 62),
    "unnormal_big": extended(1, 16383 + 70, 0x7FFF_FFFF_FFFF_FFFF),
    "pseudo_zero": extended(0, 16383, 0),
    "ldbl_max": extended(0, 0x7FFE, (1 << 64) - 1),
    "minus_ldbl_max": extended(1, 0x7FFE, (1 << 64) - 1),
    "ldbl_min": extended(0, 1, TOP),
    "1e18_less_a_sixteenth": extended_from(Fraction(10**18) - Fraction(1, 16)),
    "999999999999999999.5": extended_from(Fraction(10**18) - Fraction(1, 2)),
    "999999999999999999.25": extended_from(Fraction(10**18) - Fraction(3, 4)),
    "1e4931": extended_from(Fraction(10**4931)),
    "1e-4931": extended_from(Fraction(1, 10**4931)),
    "tie_0.125_ext": extended_from(Fraction(1, 8)),
    "0.0049999999999999999999": extended_from(
        Fraction(5, 1000) - Fraction(1, 10**22)),
}
PATTERNS = [
    "0.00", "0", "00", "000.000", "0.0", "0." + "0" * 18, "0." + "0" * 19,
    "#,##0.00", "0.00;-0.00", "0.00E+00", "", ".00", "0.", "0.0.0",
    "x" * 225, "0" * 224, "0" * 225, "0.00\0", "'0.00'",
]


def format_seeds():
    values = {name: from_double(d) for name, d in DOUBLES.items()}
    values.update(EXTENDED)
    for name, value in values.items():
        write("format_decimal", "comma_" + name, header(COMMA) + value)
        write("format_decimal", "stop_" + name, header(FULL_STOP) + value)
        write("format_decimal", "sloppy_" + name, header(COMMA, SLOPPY) + value)
    for pattern in PATTERNS:
        for name in ["defaults_70.77", "-0.125", "dbl_max", "inf", "zero"]:
            write("format_decimal", f"pattern_{pattern}_{name}",
                  header(COMMA, PROGRAM, pattern_text=True) + values[name] +
                  pattern.encode())


# --- CalculateBreakingLoad --------------------------------------------------

def texts(*fields):
    """Span, width and height as FuzzedDataProvider random-length strings
    (a backslash and another byte end one), the stress as the rest."""
    out = b""
    for field in fields[:3]:
        out += field.encode("latin-1").replace(b"\\", b"\\\\") + b"\\ "
    return out + fields[3].encode("latin-1")


LOADS = {
    "defaults": ("63,00", "1,90", "1,90", "975,00"),
    "stress_1120": ("63,00", "1,90", "1,90", "1120"),
    "stress_1400": ("63,00", "1,90", "1,90", "1400"),
    "span_0": ("0", "1,90", "1,90", "975,00"),
    "span_0_width_0": ("0", "0", "1,90", "975,00"),
    "width_0": ("63,00", "0", "1,90", "975,00"),
    "span_-63": ("-63", "1,90", "1,90", "975,00"),
    "span_abc_width_xyz": ("abc", "xyz", "1,90", "975,00"),
    "span_1E400": ("1E400", "1,90", "1,90", "975,00"),
    "span_1E400_width_abc": ("1E400", "abc", "1,90", "975,00"),
    "stress_1E400": ("63,00", "1,90", "1,90", "1E400"),
    "quotient_overflow": ("63,00", "1E10", "1E10", "1E300"),
    "span_1E-400": ("1E-400", "1,90", "1,90", "975,00"),
    "width_denormal": ("63,00", "1E-320", "1,90", "975,00"),
    "tiny_quotient": ("1E300", "1E-300", "1E-10", "1"),
    "full_stop_texts": ("63.00", "1.90", "1.90", "975.00"),
    "empty": ("", "", "", ""),
    "backslashes": ("\\", "1\\5", "", "975"),
    "long_span": ("1" + "0" * 4000, "1", "1", "1"),
}


def load_seeds():
    for name, fields in LOADS.items():
        write("breaking_load", "comma_" + name, header(COMMA) + texts(*fields))
        write("breaking_load", "sloppy_" + name,
              header(COMMA, SLOPPY) + texts(*fields))
    write("breaking_load", "stop_defaults",
          header(FULL_STOP) + texts("63.00", "1.90", "1.90", "975.00"))
    write("breaking_load", "stop_comma_texts",
          header(FULL_STOP) + texts("63,00", "1,90", "1,90", "975,00"))


# --- The extended arithmetic against the x87 ---------------------------------

def image(sign_exponent, significand):
    return struct.pack("<QH", significand, sign_exponent)


ALL_ONES = (1 << 64) - 1

# Byte 0 says how b relates to a (see extended_fuzz.cpp); then a and b.
X87_PAIRS = {
    "one_plus_half_ulp_tie": (0, image(0x3FFF, TOP | 1), image(0x3FBF, TOP)),
    "all_ones_carry_into_exponent": (0, image(0x3FFF, ALL_ONES), image(0x3FBF, TOP | 1)),
    "largest_times_two_overflow": (0, image(0x7FFE, ALL_ONES), image(0x4000, TOP)),
    "carry_up_to_smallest_normal": (0, image(0x0001, ALL_ONES - 1), image(0x3FFE, TOP | 1)),
    "denormal_quotient": (2, image(0x0001, TOP | 12345), image(0x3FFF, TOP | 3)),
    "denormal_over_zero": (0, image(0x0000, 5), image(0x0000, 0)),
    "pseudo_denormal_plus_denormal": (0, image(0x0000, TOP | 7), image(0x8000, ALL_ONES >> 1)),
    "unnormal_operand": (0, image(0x3FFF, 1 << 62), image(0x3FFF, TOP)),
    "two_nans_equal_significands": (0, image(0xFFFF, TOP | 5), image(0x7FFF, TOP | 5)),
    "signalling_and_quiet_nan": (0, image(0x7FFF, TOP | 1), image(0xFFFF, TOP | (1 << 62) | 1)),
    "infinity_minus_infinity": (0, image(0x7FFF, TOP), image(0x7FFF, TOP)),
    "half_an_integer": (0, image(0x4000, TOP | (1 << 61)), image(0x3FFF, TOP)),
    "binary64_rounding_tie": (0, image(0x3FFF, TOP | (1 << 10)), image(0x3FFF, TOP)),
    "near_largest_quotient": (3, image(0x5000, ALL_ONES), image(0x0040, TOP | 9)),
}


def extended_seeds():
    for name, (relation, a, b) in X87_PAIRS.items():
        write("extended", name, bytes([relation]) + a + b)


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    parse_seeds()
    format_seeds()
    load_seeds()
    extended_seeds()


if __name__ == "__main__":
    main()
