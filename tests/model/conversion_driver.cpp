// Reads one case per line from standard input and prints what the number
// core makes of it, one line each, for check_conversions.py to hold against
// its exact model. The decimal separator is the comma.
//
//   conversion_driver parse    a text; prints the extended result as
//                              "sign_exponent significand" in lower-case
//                              hex, or "ERR" when the text is refused
//   conversion_driver format   "sign_exponent significand" in hex; prints
//                              FormatDecimal("0.00", value)
//   conversion_driver load     four field texts separated by '|'; prints the
//                              result text, or the error's class and message
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "calc/breaking_load.h"
#include "calc/errors.h"
#include "calc/format_decimal.h"
#include "calc/number_separators.h"
#include "calc/parse_decimal.h"

namespace {

void PrintParsed(const std::string& text) {
  freijo::Extended value;
  try {
    value = ParseDecimal(text);
  } catch (const EConvertError&) {
    std::printf("ERR\n");
    return;
  }
  std::printf("%04x %016llx\n", value.sign_exponent,
              static_cast<unsigned long long>(value.significand));
}

void PrintFormatted(const std::string& line) {
  unsigned sign_exponent = 0;
  unsigned long long significand = 0;
  if (std::sscanf(line.c_str(), "%x %llx", &sign_exponent, &significand) != 2) {
    std::printf("BAD INPUT\n");
    return;
  }
  const freijo::Extended value{significand,
                               static_cast<std::uint16_t>(sign_exponent)};
  std::printf("%s\n", FormatDecimal("0.00", value).c_str());
}

void PrintLoad(const std::string& line) {
  std::string fields[4];
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t bar = i < 3 ? line.find('|', start) : line.size();
    fields[i] = line.substr(start, bar - start);
    start = bar + 1;
  }
  try {
    const std::string load =
        CalculateBreakingLoad(fields[0], fields[1], fields[2], fields[3]);
    std::printf("%s\n", load.c_str());
  } catch (const EConvertError& e) {
    std::printf("EConvertError %s\n", e.what());
  } catch (const EZeroDivide& e) {
    std::printf("EZeroDivide %s\n", e.what());
  } catch (const EInvalidOp& e) {
    std::printf("EInvalidOp %s\n", e.what());
  } catch (const EOverflow& e) {
    std::printf("EOverflow %s\n", e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  void (*print_case)(const std::string&) = nullptr;
  if (mode == "parse") print_case = PrintParsed;
  if (mode == "format") print_case = PrintFormatted;
  if (mode == "load") print_case = PrintLoad;
  if (print_case == nullptr) {
    std::fprintf(stderr, "usage: %s parse|format|load\n", argv[0]);
    return 2;
  }
  DecimalSeparator = ',';
  std::string line;
  while (std::getline(std::cin, line)) print_case(line);
  return 0;
}
