#include "calc/number_separators.h"

#include <langinfo.h>
#include <clocale>
#include <cstring>

char DecimalSeparator = '.';
char ThousandSeparator = ',';

namespace {

// A separator is usable only as exactly one byte: a longer one is never cut
// to its first byte, and an empty one would make the end of a text look like
// a separator.
char SingleByteOr(const char* value, char fallback) {
  if (value != nullptr && value[0] != '\0' && value[1] == '\0') return value[0];
  return fallback;
}

}  // namespace

void ReadNumberSeparators() {
  // newlocale with "" resolves LC_ALL, LC_NUMERIC and LANG from the
  // environment without touching the process's global locale.
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", nullptr);
  if (numeric == nullptr) {
    ThousandSeparator = ',';
    DecimalSeparator = '.';
    return;
  }
  ThousandSeparator = SingleByteOr(nl_langinfo_l(THOUSEP, numeric), ',');
  DecimalSeparator = SingleByteOr(nl_langinfo_l(RADIXCHAR, numeric), '.');
  freelocale(numeric);
}
