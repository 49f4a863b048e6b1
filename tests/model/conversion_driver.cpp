// Reads texts (mode "parse"), extended bit patterns "SE SIGNIFICAND" in hex
// (mode "format") or four field texts separated by '|' (mode "load") line by
// line and prints what the number core makes of each, for
// check_conversions.py to hold against its exact model. The decimal
// separator is the comma.
#include "calc/parse_decimal.h"
#include "calc/format_decimal.h"
#include "calc/number_separators.h"
#include "calc/errors.h"
#include "calc/breaking_load.h"
#include <typeinfo>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <iostream>
#include <string>
int main(int argc, char** argv) {
  DecimalSeparator = ',';
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s parse|format\n", argv[0]);
    return 2;
  }
  std::string mode = argv[1], line;
  while (std::getline(std::cin, line)) {
    if (mode == "parse") {
      try { long double v = ParseDecimal(line); unsigned char b[10]; std::memcpy(b, &v, 10);
        uint64_t m; uint16_t se; std::memcpy(&m, b, 8); std::memcpy(&se, b + 8, 2);
        std::printf("%04x %016llx\n", se, (unsigned long long)m);
      } catch (EConvertError&) { std::printf("ERR\n"); }
    } else if (mode == "load") {
      std::string field[4];
      std::size_t start = 0;
      for (int i = 0; i < 4; ++i) {
        const std::size_t bar = i < 3 ? line.find('|', start) : line.size();
        field[i] = line.substr(start, bar - start);
        start = bar + 1;
      }
      try {
        std::printf("%s\n", CalculateBreakingLoad(field[0], field[1], field[2], field[3]).c_str());
      } catch (const EConvertError& e) {
        std::printf("EConvertError %s\n", e.what());
      } catch (const EZeroDivide& e) {
        std::printf("EZeroDivide %s\n", e.what());
      } catch (const EInvalidOp& e) {
        std::printf("EInvalidOp %s\n", e.what());
      } catch (const EOverflow& e) {
        std::printf("EOverflow %s\n", e.what());
      }
    } else {
      unsigned se; unsigned long long m; std::sscanf(line.c_str(), "%x %llx", &se, &m);
      long double v = 0; std::memcpy(&v, &m, 8); uint16_t s16 = se; std::memcpy(reinterpret_cast<char*>(&v) + 8, &s16, 2);
      std::printf("%s\n", FormatDecimal("0.00", v).c_str());
    }
  }
}
