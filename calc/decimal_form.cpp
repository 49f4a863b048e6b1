#include "calc/decimal_form.h"

#include <cassert>
#include <cstring>

#include "calc/scale_pow10.h"

namespace {

struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

ExtendedBits BitsOf(long double value) {
  ExtendedBits bits;
  static_assert(sizeof(long double) >= 10);
  std::memcpy(&bits.significand, &value, 8);
  std::memcpy(&bits.sign_exponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return bits;
}

constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
constexpr int kExponentBias = 16383;
constexpr std::uint16_t kExponentField = 0x7FFF;

// Round to an integer under the current rounding (nearest, ties to even).
inline long double RoundToInteger(long double x) {
  asm("frndint" : "+t"(x));
  return x;
}

// x must already be an integer in [0, 2^63).
inline std::uint64_t StoreInteger(long double x) {
  std::int64_t result;
  asm("fistpll %0" : "=m"(result) : "t"(x) : "st");
  return static_cast<std::uint64_t>(result);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes v < 10^18 as exactly 18 digits.
void WriteEighteenDigits(std::uint64_t v, char* out) {
  assert(v < 1000000000000000000u);
  for (int i = kDecimalFormDigits - 2; i >= 0; i -= 2) {
    const unsigned pair = static_cast<unsigned>(v % 100);
    v /= 100;
    out[i] = kDigitPairs[2 * pair];
    out[i + 1] = kDigitPairs[2 * pair + 1];
  }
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

}  // namespace

DecimalForm ToDecimalForm(long double value, int precision, int decimals) {
  assert(precision >= 1 && precision <= kDecimalFormDigits);
  assert(decimals == kUnlimitedDecimals ||
         (decimals >= 0 && decimals <= kDecimalFormDigits));

  const ExtendedBits bits = BitsOf(value);
  const int exponent_field = bits.sign_exponent & kExponentField;
  const bool negative = (bits.sign_exponent & 0x8000) != 0;

  DecimalForm form;
  if (exponent_field == 0) return Zero();
  if (exponent_field == kExponentField) {
    if (bits.significand == kIntegerBit) {
      form.exponent = kInfinityExponent;
      form.negative = negative;
    } else {
      form.exponent = kNaNExponent;
    }
    return form;
  }
  if ((bits.significand & kIntegerBit) == 0) {
    form.exponent = kNaNExponent;
    return form;
  }

  // Estimate of the decimal exponent; the shift floors towards minus
  // infinity for negative p as well.
  const int p = exponent_field - kExponentBias;
  int exponent = ((p * 19728) >> 16) + 1;

  long double magnitude = negative ? -value : value;
  long double scaled = RoundToInteger(ScaleByPow10(magnitude, kDecimalFormDigits - exponent));
  if (scaled >= 1e18L) {
    scaled = scaled / 10.0L;
    ++exponent;
  }
  scaled = RoundToInteger(scaled);
  WriteEighteenDigits(StoreInteger(scaled), form.digits);
  form.negative = negative;
  form.exponent = static_cast<std::int16_t>(exponent);

  int cut = precision;
  if (decimals != kUnlimitedDecimals && exponent + decimals < cut)
    cut = exponent + decimals;

  if (cut < 0) return Zero();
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
