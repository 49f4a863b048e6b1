// The rig's lettering: capitals whose first letter stands taller than the
// rest. At 6 to 8 pixels no outline font stays legible without hinting and
// greys, so the letters are drawn here pixel by pixel.
#include "drawing.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace drawing {
namespace {

struct Glyph {
  char16_t letter;
  // Index of the row that sits on the baseline; rows after it hang below
  // (the cedilla), rows before the body's top stand above it (the accent).
  int baselineRow;
  std::vector<std::string_view> rows;

  int width() const {
    std::size_t w = 0;
    for (auto r : rows) w = std::max(w, r.size());
    return static_cast<int>(w);
  }
};

// Full height, for the first letter of a word: 8 rows.
const std::vector<Glyph>& capitals() {
  // One row of pixels a line, as the letter looks.
  // clang-format off
  static const std::vector<Glyph> glyphs{
      {u'B', 7, {"####.",
                 "#...#",
                 "#...#",
                 "####.",
                 "#...#",
                 "#...#",
                 "#...#",
                 "####."}},
      {u'C', 7, {".###.",
                 "#...#",
                 "#....",
                 "#....",
                 "#....",
                 "#....",
                 "#...#",
                 ".###."}},
      {u'D', 7, {"###..",
                 "#..#.",
                 "#...#",
                 "#...#",
                 "#...#",
                 "#...#",
                 "#..#.",
                 "###.."}},
      {u'S', 7, {".###.",
                 "#...#",
                 "#....",
                 ".###.",
                 "....#",
                 "....#",
                 "#...#",
                 ".###."}},
  };
  // clang-format on
  return glyphs;
}

// The lower letters after the first: 6 rows.
const std::vector<Glyph>& lowerCapitals() {
  // One row of pixels a line, as the letter looks.
  // clang-format off
  static const std::vector<Glyph> glyphs{
      {u'A', 5, {".##.",
                 "#..#",
                 "#..#",
                 "####",
                 "#..#",
                 "#..#"}},
      // The accent keeps one clear row above the A, or the two merge.
      {u'\u00C2', 8, {".##.",
                      "#..#",
                      "....",
                      ".##.",
                      "#..#",
                      "#..#",
                      "####",
                      "#..#",
                      "#..#"}},
      {u'C', 5, {".###",
                 "#...",
                 "#...",
                 "#...",
                 "#...",
                 ".###"}},
      {u'\u00C7', 5, {".###",
                      "#...",
                      "#...",
                      "#...",
                      "#...",
                      ".###",
                      "..#.",
                      ".##."}},
      {u'F', 5, {"####",
                 "#...",
                 "###.",
                 "#...",
                 "#...",
                 "#..."}},
      {u'G', 5, {".###",
                 "#...",
                 "#...",
                 "#.##",
                 "#..#",
                 ".###"}},
      {u'I', 5, {"#",
                 "#",
                 "#",
                 "#",
                 "#",
                 "#"}},
      {u'L', 5, {"#...",
                 "#...",
                 "#...",
                 "#...",
                 "#...",
                 "####"}},
      {u'N', 5, {"#...#",
                 "##..#",
                 "#.#.#",
                 "#.#.#",
                 "#..##",
                 "#...#"}},
      {u'O', 5, {".##.",
                 "#..#",
                 "#..#",
                 "#..#",
                 "#..#",
                 ".##."}},
      {u'R', 5, {"###.",
                 "#..#",
                 "#..#",
                 "###.",
                 "#.#.",
                 "#..#"}},
      {u'S', 5, {".###",
                 "#...",
                 ".##.",
                 "...#",
                 "...#",
                 "###."}},
      {u'T', 5, {"###",
                 ".#.",
                 ".#.",
                 ".#.",
                 ".#.",
                 ".#."}},
  };
  // clang-format on
  return glyphs;
}

const Glyph& glyphFor(char16_t letter, bool first) {
  const auto& table = first ? capitals() : lowerCapitals();
  const auto it = std::ranges::find(table, letter, &Glyph::letter);
  if (it == table.end())
    throw std::invalid_argument("no glyph for letter U+" +
                                std::to_string(unsigned(letter)) +
                                (first ? " (first letter)" : ""));
  return *it;
}

constexpr int kLetterGap = 1;

}  // namespace

int letteringWidth(std::u16string_view word) {
  int width = 0;
  for (std::size_t i = 0; i < word.size(); ++i)
    width += glyphFor(word[i], i == 0).width() + (i ? kLetterGap : 0);
  return width;
}

int drawLettering(Canvas& canvas, std::u16string_view word, int centreX,
                  int baseline) {
  const int width = letteringWidth(word);
  // Centre column of an even width is the left of the middle pair.
  int x = centreX - (width - 1) / 2;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const Glyph& g = glyphFor(word[i], i == 0);
    const int top = baseline - g.baselineRow;
    for (std::size_t r = 0; r < g.rows.size(); ++r)
      for (std::size_t c = 0; c < g.rows[r].size(); ++c)
        if (g.rows[r][c] == '#') canvas.dot(x + int(c), top + int(r));
    x += g.width() + kLetterGap;
  }
  return width;
}

}  // namespace drawing
