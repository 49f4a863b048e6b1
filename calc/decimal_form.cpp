#include "calc/decimal_form.h"

#include <cassert>
#include <cstring>

#include "calc/exact_scale.h"
#include "calc/extended.h"
#include "calc/pow10_tables.h"
#include "calc/scale_pow10.h"

namespace freijo::detail {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void WritePair(std::uint32_t pair, char* out) {
  out[0] = kDigitPairs[2 * pair];
  out[1] = kDigitPairs[2 * pair + 1];
}

// Writes v < 10^9 as exactly 9 digits, in 32-bit arithmetic; the two
// 4-digit halves are independent, so their divisions overlap.
void WriteNineDigits(std::uint32_t v, char* out) {
  const std::uint32_t first = v / 100000000;
  const std::uint32_t rest = v % 100000000;
  const std::uint32_t high = rest / 10000, low = rest % 10000;
  out[0] = static_cast<char>('0' + first);
  WritePair(high / 100, out + 1);
  WritePair(high % 100, out + 3);
  WritePair(low / 100, out + 5);
  WritePair(low % 100, out + 7);
}

// Writes v < 10^18 as 18 digits, leading zeros included; only the first
// `needed` of them are sure to be written (the rest may be left as they
// are when needed <= 9).
void WriteEighteenDigits(std::uint64_t v, int needed, char* out) {
  assert(v < 1000000000000000000u);
  WriteNineDigits(static_cast<std::uint32_t>(v / 1000000000u), out);
  if (needed > 9) WriteNineDigits(static_cast<std::uint32_t>(v % 1000000000u), out + 9);
}

constexpr std::uint64_t kTenTo18 = 1000000000000000000u;

// Steps 3 to 4 step by step: scale by 10^scale, round to an integer,
// bring 10^18 and above back by a division by 10, round again. No step can
// fault for a finite non-zero magnitude: the scaled value stays near 10^18.
std::uint64_t EighteenDigitsStepwise(Extended magnitude, int scale, int& exponent) {
  static constexpr Extended kTen = kPow10Small[1];
  static constexpr Extended kTenTo18Extended = kPow10Small[18];
  Faults faults = 0;
  Extended scaled = RoundToIntegral(ScaleByPow10(magnitude, scale, faults), faults);
  if (Compare(scaled, kTenTo18Extended, faults) >= 0) {
    scaled = Divide(scaled, kTen, faults);
    ++exponent;
  }
  scaled = RoundToIntegral(scaled, faults);
  return static_cast<std::uint64_t>(ToInt64(scaled, faults));
}

// The same steps in integers, for 0 <= scale <= 19: one rounded
// multiplication by an exact power of ten, then the roundings to integers.
// The scaled value lies below 2.4 * 10^18, so after a division by 10 the
// extended grid is 2^-6 or finer and only an exact half can be a tie.
std::uint64_t EighteenDigitsExact(std::uint64_t significand, int p, int scale,
                                  int& exponent) {
  const ExactExtended x = NearestScaledInteger(significand, scale);
  const int shift = 63 - p - x.exponent;  // scaled = x.significand / 2^shift
  assert(shift > 0 && shift < 64);
  const std::uint64_t whole = x.significand >> shift;
  const std::uint64_t rest = x.significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  std::uint64_t rounded = whole + ((rest > half || (rest == half && (whole & 1))) ? 1 : 0);
  if (rounded >= kTenTo18) {
    const std::uint64_t tenth = rounded / 10, digit = rounded % 10;
    rounded = tenth + ((digit > 5 || (digit == 5 && (tenth & 1))) ? 1 : 0);
    ++exponent;
  }
  return rounded;
}

DecimalForm Zero() { return DecimalForm{}; }

void SetLength(DecimalForm& form, int length) {
  while (length > 0 && form.digits[length - 1] == '0') --length;
  form.length = static_cast<std::uint8_t>(length);
  form.digits[length] = '\0';
  if (length == 0) {
    form.negative = false;
    form.exponent = 0;
  }
}

// Steps 1 to 5, with steps 3 and 4 in integers where they can be.
DecimalForm MakeDecimalForm(Extended value, int precision, int decimals,
                            bool integer_shortcut) {
  assert(precision >= 1 && precision <= kDecimalFormDigits);
  assert(decimals == kUnlimitedDecimals ||
         (decimals >= 0 && decimals <= kDecimalFormDigits));

  const int exponent_field = value.ExponentField();
  const bool negative = value.Negative();

  DecimalForm form;
  if (exponent_field == 0) return Zero();
  if (exponent_field == kExponentField) {
    if (value.significand == kIntegerBit) {
      form.exponent = kInfinityExponent;
      form.negative = negative;
    } else {
      form.exponent = kNaNExponent;
    }
    return form;
  }
  if ((value.significand & kIntegerBit) == 0) {
    form.exponent = kNaNExponent;
    return form;
  }

  // Estimate of the decimal exponent; the shift floors towards minus
  // infinity for negative p as well.
  const int p = exponent_field - kExponentBias;
  int exponent = ((p * 19728) >> 16) + 1;

  const int scale = kDecimalFormDigits - exponent;
  const std::uint64_t eighteen =
      integer_shortcut && scale >= 0 && scale <= kMaxExactScale
          ? EighteenDigitsExact(value.significand, p, scale, exponent)
          : EighteenDigitsStepwise(Abs(value), scale, exponent);
  form.negative = negative;
  form.exponent = static_cast<std::int16_t>(exponent);

  int cut = precision;
  if (decimals != kUnlimitedDecimals && exponent + decimals < cut)
    cut = exponent + decimals;

  if (cut < 0) return Zero();
  // Digits past the cut's own never count: the rounding looks at digit
  // `cut` alone.
  WriteEighteenDigits(eighteen, cut + 1, form.digits);
  if (cut >= kDecimalFormDigits) {
    SetLength(form, kDecimalFormDigits);
    return form;
  }
  if (form.digits[cut] >= '5') {
    int i = cut - 1;
    while (i >= 0 && form.digits[i] == '9') --i;
    if (i < 0) {
      form.digits[0] = '1';
      form.exponent = static_cast<std::int16_t>(form.exponent + 1);
      SetLength(form, 1);
      return form;
    }
    ++form.digits[i];
    SetLength(form, i + 1);
    return form;
  }
  SetLength(form, cut);
  return form;
}

}  // namespace

DecimalForm ToDecimalForm(Extended value, int precision, int decimals) {
  return MakeDecimalForm(value, precision, decimals, true);
}

DecimalForm ToDecimalFormStepwise(Extended value, int precision, int decimals) {
  return MakeDecimalForm(value, precision, decimals, false);
}

}  // namespace freijo::detail
