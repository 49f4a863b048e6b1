// The application icon, "MAINICON": a city skyline in the 16 colours of the
// standard Windows palette, with the sky left transparent.
#include "drawing.h"

#include <QBuffer>
#include <QImageWriter>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace drawing {
namespace {

// Letter, colour, in the palette's own order (its index is the letter's place).
constexpr std::string_view kPaletteLetters = "kmgonptsdrlybfaw";
constexpr std::array<QRgb, 16> kPalette{
    0xFF000000,  // k black
    0xFF800000,  // m maroon
    0xFF008000,  // g green
    0xFF808000,  // o olive
    0xFF000080,  // n navy
    0xFF800080,  // p purple
    0xFF008080,  // t teal
    0xFFC0C0C0,  // s silver
    0xFF808080,  // d grey
    0xFFFF0000,  // r red
    0xFF00FF00,  // l lime
    0xFFFFFF00,  // y yellow
    0xFF0000FF,  // b blue
    0xFFFF00FF,  // f fuchsia
    0xFF00FFFF,  // a aqua
    0xFFFFFFFF,  // w white
};

// '.' is the sky. From the left: the light grey office tower with its rows of
// windows, the tallest tower in a blue chequer, the navy tower with its spire,
// and in front at the lower right the low grey and white building. Lit
// entrances give the bit of yellow at the bottom.
// clang-format off
constexpr std::array<std::string_view, kIconSize> kPixels{
    "................................",
    "...........kkkkkkkk.............",
    "...........knnbbnnk...d.........",
    "...........knnbbnnk...d.........",
    "...........kbbnnbbk...d.........",
    "...........kbbnnbbk...d.........",
    "...........knnbbnnk...d.........",
    "...........knnbbnnk..nbn........",
    "dddddddddddkbbnnbbk..nbn........",
    "dsssssssssskbbnnbbk..nbn........",
    "dsbbsbbsbbsknnbbnnkbnnnnnn......",
    "dsbbsbbsbbsknnbbnnkbnnnnnn......",
    "dsssssssssskbbnnbbkbntntnn......",
    "dsbbsbbsbbskbbnnbbkbnnnnnn......",
    "dsbbsbbsbbsknnbbnnkbnnnnnn......",
    "dssssssssssknnbbnnkbntntnn......",
    "dsbbsbbsbbskbbnnbbkbnnnnnn......",
    "dsbbsbbsbbskbbnnbbkbnnnnnn......",
    "dssssssssssknnbbnnkbntntnn......",
    "dsbbsbbsbbsknnbbnnkbnnnnnn......",
    "dsbbsbbsbbskbbnnbbkbnndddddddddd",
    "dsssssssssskbbnnbbkbntdwwwwwwwww",
    "dsbbsbbsbbsknnbbnnkbnndwswswswsw",
    "dsbbsbbsbbsknnbbnnkbnndwdwdwdwdw",
    "dsssssssssskbbnnbbkbntdwwwwwwwww",
    "dsbbsbbsbbskbbnnbbkbnndwswswswsw",
    "dsbbsbbsbbsknnbbnnkbnndwdwdwdwdw",
    "dssssssssssknnbbnnkbntdwwwwwwwww",
    "dsbbsbbsbbskbbnnbbkbnndwswswswsw",
    "dsbbsbbsbbskbbnnbbkbnndwdwdwdwdw",
    "dsssyyyssssknnbbnnkbntdwwyyywwww",
    "dsssyyyssssknnbbnnkbnndwwyyywwww",
};
// clang-format on

}  // namespace

int iconIndex(int x, int y) {
  const char letter = kPixels.at(std::size_t(y)).at(std::size_t(x));
  if (letter == '.') return kTransparent;
  const auto index = kPaletteLetters.find(letter);
  if (index == std::string_view::npos)
    throw std::logic_error(
        std::string("icon pixel map has an unknown letter: ") + letter);
  return int(index);
}

QImage iconImage(int scale) {
  const int side = kIconSize * scale;
  QImage image(side, side, QImage::Format_Indexed8);
  QList<QRgb> colours(kPalette.begin(), kPalette.end());
  constexpr int kClear = 16;
  colours.append(qRgba(0, 0, 0, 0));
  image.setColorTable(colours);
  for (int y = 0; y < side; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < side; ++x) {
      const int index = iconIndex(x / scale, y / scale);
      line[x] = uchar(index == kTransparent ? kClear : index);
    }
  }
  return image;
}

QImage iconImage2x() {
  constexpr int kScale = 2;
  constexpr int side = kIconSize * kScale;
  QImage image(side, side, QImage::Format_Indexed8);
  QList<QRgb> colours(kPalette.begin(), kPalette.end());
  constexpr int kClear = 16;
  colours.append(qRgba(0, 0, 0, 0));
  image.setColorTable(colours);
  const auto at = [](int x, int y) {
    return x < 0 || y < 0 || x >= kIconSize || y >= kIconSize ? kTransparent
                                                              : iconIndex(x, y);
  };
  const int black = int(kPaletteLetters.find('k'));
  const int grey = int(kPaletteLetters.find('d'));
  const auto outline = [&](int index) {
    return index == black || index == grey;
  };
  const auto fill = [&](int index) {
    return index != kTransparent && !outline(index);
  };
  // An outline is a pixel's weight at 1x; here it keeps one device pixel
  // where it is a building's edge, on the side away from the building, and
  // the half towards the inside takes the inside's colour. The spire, with
  // sky on both sides, is one device pixel wide.
  const auto refine = [&](int x, int y, int sx, int sy) {
    const int index = at(x, y);
    if (!outline(index)) return index;
    const int step[2] = {-1, 1};
    const int towardX = at(x + step[sx], y);
    const int awayX = at(x - step[sx], y);
    const int towardY = at(x, y + step[sy]);
    const int awayY = at(x, y - step[sy]);
    if (towardX == kTransparent && awayX == kTransparent && sx == 1)
      return kTransparent;
    if (fill(towardX) && !fill(awayX)) return towardX;
    if (fill(towardY) && !fill(awayY)) return towardY;
    return index;
  };
  for (int y = 0; y < side; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < side; ++x) {
      const int index = refine(x / kScale, y / kScale, x % kScale, y % kScale);
      line[x] = uchar(index == kTransparent ? kClear : index);
    }
  }
  return image;
}

QByteArray encodePng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image))
    throw std::runtime_error("PNG encoding failed: " +
                             writer.errorString().toStdString());
  return bytes;
}

QByteArray encodeRawRgba(const QImage& image) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  QByteArray bytes;
  bytes.reserve(qsizetype{rgba.width()} * rgba.height() * 4);
  for (int y = 0; y < rgba.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)),
                 qsizetype{rgba.width()} * 4);
  return bytes;
}

}  // namespace drawing
