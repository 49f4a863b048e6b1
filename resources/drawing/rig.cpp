// The picture of the three-point bending rig shown in the main window.
#include "drawing.h"

#include <algorithm>
#include <cmath>

namespace drawing {

Canvas::Canvas(QImage& image, int scale) : painter_(&image), scale_(scale) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

void Canvas::dot(int x, int y) { block(x, y, x, y); }
void Canvas::clear(int x, int y) { clearBlock(x, y, x, y); }
void Canvas::hline(int x0, int x1, int y) { block(x0, y, x1, y); }
void Canvas::vline(int x, int y0, int y1) { block(x, y0, x, y1); }

void Canvas::block(int x0, int y0, int x1, int y1) {
  painter_.fillRect(x0 * scale_, y0 * scale_, (x1 - x0 + 1) * scale_,
                    (y1 - y0 + 1) * scale_, Qt::black);
}

void Canvas::clearBlock(int x0, int y0, int x1, int y1) {
  painter_.fillRect(x0 * scale_, y0 * scale_, (x1 - x0 + 1) * scale_,
                    (y1 - y0 + 1) * scale_, Qt::white);
}

void Canvas::devicePixel(int x, int y, bool black) {
  painter_.fillRect(x, y, 1, 1, black ? Qt::black : Qt::white);
}

void Canvas::frame(int x0, int y0, int x1, int y1) {
  hline(x0, x1, y0);
  hline(x0, x1, y1);
  vline(x0, y0, y1);
  vline(x1, y0, y1);
}

void Canvas::line(int x0, int y0, int x1, int y1) {
  if (scale_ > 1) {
    // The same slant stepped at the device pixels, a pixel's weight thick.
    const int s = scale_;
    x0 *= s;
    y0 *= s;
    x1 *= s;
    y1 *= s;
    const int dx = std::abs(x1 - x0);
    const int sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0);
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      painter_.fillRect(x0, y0, s, s, Qt::black);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
    return;
  }
  const int dx = std::abs(x1 - x0);
  const int sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0);
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    dot(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

namespace {

// The wood's fill: sparse staggered dots. The phase is taken from the picture's
// own coordinates so batten and base show the same texture.
void dottedFill(Canvas& c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    if (y % 2 != 0) continue;
    const int shift = (y / 2) % 2 * 2;
    for (int x = x0; x <= x1; ++x)
      if ((x + shift) % 4 == 0) c.dot(x, y);
  }
}

// An upright bar with semicircular ends, drawn opaque so that whatever lies
// behind it is covered. The outline is every inside pixel that touches an
// outside one edge-on, which keeps it one pixel thin and unbroken.
void roundedUpright(Canvas& c, int left, int top, int width, int bottom) {
  const int s = c.scale();
  if (s > 1) {
    // Tested at the device pixels' centres; the outline is a picture pixel
    // thick (s device pixels), as at 1x.
    const double r = width / 2.0;
    const double cx = left + r;
    const double capTop = top + r;
    const double capBottom = bottom + 1 - r;
    auto inside = [&](int x, int y) {
      const double px = (x + 0.5) / s;
      const double py = (y + 0.5) / s;
      if (px < left || px > left + width || py < top || py > bottom + 1)
        return false;
      double dy = 0.0;
      if (py < capTop)
        dy = capTop - py;
      else if (py > capBottom)
        dy = py - capBottom;
      const double dx = px - cx;
      return dx * dx + dy * dy <= r * r;
    };
    for (int y = top * s; y < (bottom + 1) * s; ++y)
      for (int x = left * s; x < (left + width) * s; ++x) {
        if (!inside(x, y)) continue;
        const bool edge = !inside(x - s, y) || !inside(x + s, y) ||
                          !inside(x, y - s) || !inside(x, y + s);
        c.devicePixel(x, y, edge);
      }
    return;
  }
  const double r = width / 2.0;
  const double cx = left + r;
  const double capTop = top + r;
  const double capBottom = bottom + 1 - r;
  auto inside = [&](int x, int y) {
    if (x < left || x >= left + width || y < top || y > bottom) return false;
    const double px = x + 0.5;
    const double py = y + 0.5;
    double dy = 0.0;
    if (py < capTop)
      dy = capTop - py;
    else if (py > capBottom)
      dy = py - capBottom;
    const double dx = px - cx;
    return dx * dx + dy * dy <= r * r;
  };
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x < left + width; ++x) {
      if (!inside(x, y)) continue;
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) ||
                        !inside(x, y - 1) || !inside(x, y + 1);
      if (edge)
        c.dot(x, y);
      else
        c.clear(x, y);
    }
}

// Diagonal hatching whose lines crowd together towards the right: the gap
// shrinks from `gapLeft` to `gapRight` columns across the strip. Whole-pixel
// gaps, rounded once per line, so that they only ever shrink; fractional
// steps would alternate between two widths and read as uneven.
void taperedHatching(Canvas& c, int x0, int y0, int x1, int y1, int gapLeft,
                     int gapRight) {
  const int rise = y1 - y0;
  const int s = c.scale();
  for (int start = x0 - rise; start <= x1;) {
    if (s > 1) {
      // One slant across the strip's device rows, a pixel's weight wide.
      for (int k = 0; k < (rise + 1) * s; ++k)
        for (int w = 0; w < s; ++w) {
          const int x = start * s + k + w;
          if (x >= x0 * s && x < (x1 + 1) * s)
            c.devicePixel(x, (y1 + 1) * s - 1 - k, true);
        }
    }
    for (int k = 0; k <= rise && s == 1; ++k) {
      const int x = start + k;
      if (x >= x0 && x <= x1) c.dot(x, y1 - k);
    }
    const double along =
        std::clamp((start + rise / 2.0 - x0) / double(x1 - x0), 0.0, 1.0);
    start += int(std::lround(gapLeft + (gapRight - gapLeft) * along));
  }
}

int centreForLeft(std::u16string_view word, int left) {
  return left + (letteringWidth(word) - 1) / 2;
}

}  // namespace

QImage drawRig(int scale) {
  QImage image(kRigWidth * scale, kRigHeight * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    Canvas c(image, scale);

    drawLettering(c, u"CARGA", 102, 9);

    // The load: a hollow arrow whose tip rests on the batten at mid-span.
    c.hline(98, 108, 15);
    c.vline(98, 15, 77);
    c.vline(108, 15, 77);
    c.hline(93, 98, 77);
    c.hline(108, 113, 77);
    c.line(93, 77, 103, 91);
    c.line(113, 77, 103, 91);

    drawLettering(c, u"SARRAFO", centreForLeft(u"SARRAFO", 148), 89);

    // The batten under test.
    c.frame(4, 92, 202, 100);
    dottedFill(c, 5, 93, 201, 99);

    // The base goes first: the supports stand in front of its upper half.
    c.frame(4, 164, 202, 177);
    dottedFill(c, 5, 165, 201, 176);
    roundedUpright(c, 10, 101, 12, 171);
    roundedUpright(c, 185, 101, 12, 171);

    // The scale's platform, with the scale itself under it.
    c.vline(25, 178, 188);
    c.vline(181, 178, 188);
    taperedHatching(c, 26, 178, 180, 187, 9, 3);
    c.hline(25, 181, 188);
    c.frame(27, 188, 179, 207);
    drawLettering(c, u"BALAN\u00C7A", 103, 201);

    // Span between the supports' centre lines, measured below the rig.
    c.block(15, 170, 16, 224);
    c.block(190, 170, 191, 224);
    c.block(15, 223, 191, 224);
    drawLettering(c, u"DIST\u00C2NCIA", 103, 221);
  }
  return image.convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace drawing
