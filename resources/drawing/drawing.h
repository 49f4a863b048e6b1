// Shared declarations of the resource drawing tool.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>

#include <string_view>

namespace drawing {

inline constexpr int kRigWidth = 205;
inline constexpr int kRigHeight = 229;

// The picture of the three-point bending rig, kRigWidth x kRigHeight, 8-bit
// grey; with `scale` 2, the same drawing made at 410 x 458 for screens with
// two device pixels to a pixel: every line keeps its weight, while slants,
// rounded ends and hatching are drawn at the finer pixels.
QImage drawRig(int scale = 1);

// The picture as a one-component baseline JFIF 1.01 file at 300 x 300 dpi.
QByteArray encodeRigJpeg(const QImage& rig);

// Empty when `jpeg` is the kind of file encodeRigJpeg promises; otherwise a
// description of the first thing that is wrong with it.
QString checkRigJpeg(const QByteArray& jpeg);

// Writes one word in the rig's lettering: the first letter full height, the
// others lower. `centreX` is the column the word is centred on and `baseline`
// the lowest row of the letters (a cedilla hangs below it). Returns the width
// in pixels; throws std::invalid_argument for a letter the alphabet lacks.
class Canvas;
int letteringWidth(std::u16string_view word);
int drawLettering(Canvas& canvas, std::u16string_view word, int centreX,
                  int baseline);

// Minimal pixel-exact painting on top of QPainter: every primitive covers
// exactly the inclusive pixel range it is given, whatever QPainter's own
// conventions for pen ends would do at this size. Coordinates are the
// picture's pixels; on an image `scale` times the picture's size each covers
// scale x scale device pixels, and line() steps at the device pixels.
class Canvas {
 public:
  explicit Canvas(QImage& image, int scale = 1);

  int scale() const { return scale_; }
  // One device pixel, in device coordinates.
  void devicePixel(int x, int y, bool black);

  void dot(int x, int y);
  void clear(int x, int y);
  void hline(int x0, int x1, int y);
  void vline(int x, int y0, int y1);
  void block(int x0, int y0, int x1, int y1);
  void clearBlock(int x0, int y0, int x1, int y1);
  void frame(int x0, int y0, int x1, int y1);
  // Bresenham line, both end pixels included.
  void line(int x0, int y0, int x1, int y1);

 private:
  QPainter painter_;
  int scale_;
};

// The icon: 32 x 32 palette indices, 0..15 in the 16-colour Windows palette,
// or kTransparent.
inline constexpr int kIconSize = 32;
inline constexpr int kTransparent = -1;
int iconIndex(int x, int y);

// Indexed PNG images of the icon: `scale` 1 gives 32 x 32, 8 gives 256 x 256.
QImage iconImage(int scale);
QByteArray encodePng(const QImage& image);
// The same pixels as the program carries them, so that showing its window
// decodes no image format: red, green, blue and alpha bytes (not
// premultiplied) of each pixel, rows from the top, nothing else; the icon is
// square, so its side follows from the length.
QByteArray encodeRawRgba(const QImage& image);
// The icon drawn at 64 x 64 for screens with two device pixels to a pixel:
// the same skyline, its outlines a device pixel thin where they edge a
// building, the spire one device pixel wide.
QImage iconImage2x();

}  // namespace drawing
