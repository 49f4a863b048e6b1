// The application icon, "MAINICON": a city skyline in the 16 colours of the
// standard Windows palette, with the sky left transparent.
#include "drawing.h"

#include <QBuffer>
#include <QImageWriter>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace drawing {
namespace {

// Letter, colour, in the palette's own order (its index is the letter's place).
constexpr std::string_view kPaletteLetters = "kmgonptsdrlybfaw";
constexpr std::array<QRgb, 16> kPalette{
    0xFF000000, // k black
    0xFF800000, // m maroon
    0xFF008000, // g green
    0xFF808000, // o olive
    0xFF000080, // n navy
    0xFF800080, // p purple
    0xFF008080, // t teal
    0xFFC0C0C0, // s silver
    0xFF808080, // d grey
    0xFFFF0000, // r red
    0xFF00FF00, // l lime
    0xFFFFFF00, // y yellow
    0xFF0000FF, // b blue
    0xFFFF00FF, // f fuchsia
    0xFF00FFFF, // a aqua
    0xFFFFFFFF, // w white
};

// '.' is the sky. From the left: the light grey office tower with its rows of
// windows, the tallest tower in a blue chequer, the navy tower with its spire,
// and in front at the lower right the low grey and white building. Lit
// entrances give the bit of yellow at the bottom.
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

void putLittleEndian16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void putLittleEndian32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

int iconIndex(int x, int y)
{
    const char letter = kPixels.at(std::size_t(y)).at(std::size_t(x));
    if (letter == '.')
        return kTransparent;
    const auto index = kPaletteLetters.find(letter);
    if (index == std::string_view::npos)
        throw std::logic_error(std::string("icon pixel map has an unknown letter: ") + letter);
    return int(index);
}

QRgb paletteColour(int index)
{
    return kPalette.at(std::size_t(index));
}

QByteArray encodeIco()
{
    constexpr int kRowBytesXor = kIconSize / 2;          // 4 bits a pixel
    constexpr int kRowBytesAnd = (kIconSize + 31) / 32 * 4; // 1 bit, padded to 4 bytes
    constexpr int kHeaderSize = 40;
    constexpr int kImageSize = kHeaderSize + 16 * 4 + kIconSize * kRowBytesXor
        + kIconSize * kRowBytesAnd;
    constexpr int kDirectorySize = 6 + 16;

    QByteArray b;
    // Icon directory: reserved, type 1 (icon), one image.
    putLittleEndian16(b, 0);
    putLittleEndian16(b, 1);
    putLittleEndian16(b, 1);
    // Its one entry.
    b.append(char(kIconSize));
    b.append(char(kIconSize));
    b.append(char(16)); // colours in the palette
    b.append(char(0));
    putLittleEndian16(b, 1); // planes
    putLittleEndian16(b, 4); // bits per pixel
    putLittleEndian32(b, kImageSize);
    putLittleEndian32(b, kDirectorySize);

    // The image is a DIB without file header; its height counts the colour
    // bitmap and the mask stacked, hence twice the icon's.
    putLittleEndian32(b, kHeaderSize);
    putLittleEndian32(b, kIconSize);
    putLittleEndian32(b, 2 * kIconSize);
    putLittleEndian16(b, 1);
    putLittleEndian16(b, 4);
    putLittleEndian32(b, 0); // uncompressed
    putLittleEndian32(b, kImageSize - kHeaderSize - 16 * 4);
    putLittleEndian32(b, 0);
    putLittleEndian32(b, 0);
    putLittleEndian32(b, 16);
    putLittleEndian32(b, 0);

    for (QRgb c : kPalette) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append(char(0));
    }

    // Rows go bottom-up. A transparent pixel is black in the colour bitmap and
    // set in the mask, so drawing it (screen AND mask, then XOR colour) leaves
    // the screen untouched.
    for (int y = kIconSize - 1; y >= 0; --y)
        for (int x = 0; x < kIconSize; x += 2) {
            const int hi = iconIndex(x, y), lo = iconIndex(x + 1, y);
            b.append(char(((hi == kTransparent ? 0 : hi) << 4) | (lo == kTransparent ? 0 : lo)));
        }
    for (int y = kIconSize - 1; y >= 0; --y) {
        QByteArray row(kRowBytesAnd, '\0');
        for (int x = 0; x < kIconSize; ++x)
            if (iconIndex(x, y) == kTransparent)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        b.append(row);
    }
    if (b.size() != kDirectorySize + kImageSize)
        throw std::logic_error("ICO size does not add up");
    return b;
}

QImage iconImage(int scale)
{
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

QImage iconImage2x()
{
    constexpr int kScale = 2;
    constexpr int side = kIconSize * kScale;
    QImage image(side, side, QImage::Format_Indexed8);
    QList<QRgb> colours(kPalette.begin(), kPalette.end());
    constexpr int kClear = 16;
    colours.append(qRgba(0, 0, 0, 0));
    image.setColorTable(colours);
    const auto at = [](int x, int y) {
        return x < 0 || y < 0 || x >= kIconSize || y >= kIconSize ? kTransparent : iconIndex(x, y);
    };
    const int black = int(kPaletteLetters.find('k')), grey = int(kPaletteLetters.find('d'));
    const auto outline = [&](int index) { return index == black || index == grey; };
    const auto fill = [&](int index) { return index != kTransparent && !outline(index); };
    // An outline is a pixel's weight at 1x; here it keeps one device pixel
    // where it is a building's edge, on the side away from the building, and
    // the half towards the inside takes the inside's colour. The spire, with
    // sky on both sides, is one device pixel wide.
    const auto refine = [&](int x, int y, int sx, int sy) {
        const int index = at(x, y);
        if (!outline(index))
            return index;
        const int step[2] = {-1, 1};
        const int towardX = at(x + step[sx], y), awayX = at(x - step[sx], y);
        const int towardY = at(x, y + step[sy]), awayY = at(x, y - step[sy]);
        if (towardX == kTransparent && awayX == kTransparent && sx == 1)
            return kTransparent;
        if (fill(towardX) && !fill(awayX))
            return towardX;
        if (fill(towardY) && !fill(awayY))
            return towardY;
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

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw std::runtime_error("PNG encoding failed: " + writer.errorString().toStdString());
    return bytes;
}

QString checkIco(const QByteArray& ico)
{
    const QImage decoded = QImage::fromData(ico, "ico");
    if (decoded.isNull())
        return "Qt cannot read it as an icon";
    if (decoded.size() != QSize(kIconSize, kIconSize))
        return QString("decodes to %1x%2").arg(decoded.width()).arg(decoded.height());
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            const int index = iconIndex(x, y);
            const QRgb want = index == kTransparent ? qRgba(0, 0, 0, 0) : paletteColour(index);
            const QRgb got = argb.pixel(x, y);
            const bool same = index == kTransparent ? qAlpha(got) == 0 : got == want;
            if (!same)
                return QString("pixel %1,%2 is %3, not %4")
                    .arg(x).arg(y).arg(got, 8, 16, QChar('0')).arg(want, 8, 16, QChar('0'));
        }
    return {};
}

} // namespace drawing
