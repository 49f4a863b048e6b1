#include "calc/decimal_form.h"

#include <cassert>
#include <cstring>

#include "calc/decimal_digits.h"
#include "calc/digit_pairs.h"
#include "calc/exact_scale.h"
#include "calc/extended.h"
#include "calc/extended_rounding.h"
#include "calc/pow10_tables.h"
#include "calc/round_to_nearest.h"
#include "calc/scale_pow10.h"

namespace freijo::detail {
namespace {

// Writes v < 10^9 as exactly 9 digits, in 32-bit arithmetic; the two
// 4-digit halves are independent, so their divisions overlap.
void WriteNineDigits(std::uint32_t v, char* out) {
  const std::uint32_t first = v / 100000000;
  const std::uint32_t rest = v % 100000000;
  const std::uint32_t high = rest / 10000;
  const std::uint32_t low = rest % 10000;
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
  if (needed > 9)
    WriteNineDigits(static_cast<std::uint32_t>(v % 1000000000u), out + 9);
}

constexpr std::uint64_t kTenTo18 = kIntegerPow10[kDecimalFormDigits];

// Step 2; the shift floors towards minus infinity for negative p as well.
int EstimateExponent(int p) { return ((p * 19728) >> 16) + 1; }

// Zero whatever steps 3 and 4 give. They add one to the estimate only when
// the scaled value reaches 10^18, and it stays below 2.4 * 10^18 (the
// magnitude is below 2^(p+1), and 19728/65536 falls short of log10 2 by
// under 5e-6, which is less than 0.08 in the exponent over the whole
// range), so the 18 digits then begin with 1 or 2: a cut at the first digit
// rounds down. A cut before it gives zero by itself.
bool CutBeforeFirstDigit(int estimate, int decimals) {
  return decimals != kUnlimitedDecimals && estimate + decimals < 0;
}

// Steps 3 to 4 step by step: scale by 10^scale, round to an integer,
// bring 10^18 and above back by a division by 10, round again. No step can
// fault for a finite non-zero magnitude: the scaled value stays near 10^18.
std::uint64_t EighteenDigitsStepwise(Extended magnitude, int scale,
                                     int& exponent) {
  static constexpr Extended kTen = kPow10Small[1];
  static constexpr Extended kTenTo18Extended = kPow10Small[18];
  Faults faults = 0;
  Extended scaled =
      RoundToIntegral(ScaleByPow10(magnitude, scale, faults), faults);
  if (std::is_gteq(Compare(scaled, kTenTo18Extended, faults))) {
    scaled = Divide(scaled, kTen, faults);
    ++exponent;
  }
  scaled = RoundToIntegral(scaled, faults);
  return static_cast<std::uint64_t>(ToInt64(scaled, faults));
}

// The same steps in integers, for 0 <= scale <= 27: one rounded
// multiplication by an exact power of ten (the small table's entry; the
// middle and large ones are not used below 10^32), then the roundings to
// integers.
// The scaled value lies below 2.4 * 10^18, so after a division by 10 the
// extended grid is 2^-6 or finer and only an exact half can be a tie.
[[gnu::always_inline]] inline std::uint64_t EighteenDigitsExact(
    std::uint64_t significand, int p, int scale, int& exponent) {
  const ExactExtended x = NearestScaledInteger(significand, scale);
  const int shift = 63 - p - x.exponent;  // scaled = x.significand / 2^shift
  assert(shift > 0 && shift < 64);
  bool inexact;
  std::uint64_t rounded = RoundToInteger(x.significand, shift, inexact);
  if (rounded >= kTenTo18) {
    rounded = NearestQuotient(rounded, 10);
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

  const int p = exponent_field - kExponentBias;
  int exponent = EstimateExponent(p);
  if (integer_shortcut && CutBeforeFirstDigit(exponent, decimals))
    return Zero();

  const int scale = kDecimalFormDigits - exponent;
  const std::uint64_t eighteen =
      integer_shortcut && scale >= 0 && scale <= kMaxExactUpScale
          ? EighteenDigitsExact(value.significand, p, scale, exponent)
          : EighteenDigitsStepwise(Abs(value), scale, exponent);
  form.negative = negative;
  form.exponent = static_cast<std::int16_t>(exponent);

  int cut = precision;
  if (decimals != kUnlimitedDecimals && exponent + decimals < cut)
    cut = exponent + decimals;

  if (cut < 0) return Zero();
  // Digits past the cut's own never count: rounded half away from zero, the
  // remainder after the cut reaches half exactly when digit `cut` reaches
  // half of ten.
  WriteEighteenDigits(eighteen, cut + 1, form.digits);
  if (cut >= kDecimalFormDigits) {
    SetLength(form, kDecimalFormDigits);
    return form;
  }
  if (RoundsHalfAway(static_cast<std::uint64_t>(form.digits[cut] - '0'), 10)) {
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

bool ToFixedDecimal(Extended value, int decimals, FixedDecimal& fixed) {
  assert(decimals >= 0 && decimals <= kDecimalFormDigits);
  fixed = FixedDecimal{};
  const int exponent_field = value.ExponentField();
  if (exponent_field == 0) return true;
  if (exponent_field == kExponentField ||
      (value.significand & kIntegerBit) == 0)
    return false;

  const int p = exponent_field - kExponentBias;
  int exponent = EstimateExponent(p);
  if (CutBeforeFirstDigit(exponent, decimals)) return true;
  const int scale = kDecimalFormDigits - exponent;
  if (scale < 0 || scale > kMaxExactUpScale) return false;
  const std::uint64_t eighteen =
      EighteenDigitsExact(value.significand, p, scale, exponent);

  // Step 5's cut, as one division: the quotient is the digits before the
  // cut, and the digit at the cut is 5 or more exactly when the remainder
  // is at least half the divisor. A carry past the first digit is the
  // quotient reaching the next power of ten.
  const int cut = exponent + decimals;
  if (cut < 0) return true;
  if (cut > kDecimalFormDigits) return false;
  std::uint64_t units = eighteen;
  if (cut < kDecimalFormDigits) {
    const std::uint64_t divisor = kIntegerPow10[kDecimalFormDigits - cut];
    units = eighteen / divisor;
    if (RoundsHalfAway(eighteen % divisor, divisor)) ++units;
  }
  fixed.units = units;
  fixed.negative = value.Negative() && units != 0;
  return true;
}

DecimalForm ToDecimalFormStepwise(Extended value, int precision, int decimals) {
  return MakeDecimalForm(value, precision, decimals, false);
}

}  // namespace freijo::detail
