// The number core's interface for the page's WebAssembly module: plain C
// functions over numbers and bytes in the module's memory, which is all
// JavaScript can hand over. The page writes the four field texts, UTF-8,
// one after another into the buffer `freijo_input` gives, calls
// `freijo_calculate` with their lengths and the decimal separator, and
// reads the result text or the error's message at `freijo_text`.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "calc/breaking_load.h"

namespace {

std::string& Input() {
  static std::string input;
  return input;
}

BreakingLoadOutcome& Outcome() {
  static BreakingLoadOutcome outcome;
  return outcome;
}

}  // namespace

extern "C" {

// Room for `size` bytes of field texts; valid until the next call.
__attribute__((export_name("freijo_input"))) char* FreijoInput(
    std::size_t size) {
  Input().assign(size, '\0');
  return Input().data();
}

// The calculate command on the texts in the input buffer, of the given
// lengths in field order; returns the outcome's CalcError, or -1 when the
// lengths do not add up to the buffer's size.
__attribute__((export_name("freijo_calculate"))) int FreijoCalculate(
    std::size_t span_size, std::size_t width_size, std::size_t height_size,
    std::size_t stress_size, int decimal_separator) {
  const std::string_view input = Input();
  std::size_t left = input.size();
  for (const std::size_t size :
       {span_size, width_size, height_size, stress_size}) {
    if (size > left) return -1;
    left -= size;
  }
  if (left != 0 || decimal_separator <= 0 || decimal_separator > 0x7F)
    return -1;
  const std::string_view span = input.substr(0, span_size);
  const std::string_view width = input.substr(span_size, width_size);
  const std::string_view height =
      input.substr(span_size + width_size, height_size);
  const std::string_view stress =
      input.substr(span_size + width_size + height_size);
  Outcome() = TryCalculateBreakingLoad(span, width, height, stress,
                                       static_cast<char>(decimal_separator));
  return static_cast<int>(Outcome().error);
}

// The last outcome's text: the result field's text, or the error's message.
__attribute__((export_name("freijo_text"))) const char* FreijoText() {
  return Outcome().text.data();
}

__attribute__((export_name("freijo_text_size"))) std::size_t FreijoTextSize() {
  return Outcome().text.size();
}

}  // extern "C"
