// draw_resources: draws the rig picture and the application icon and writes
// them into the resources folder, or with --check verifies that the files
// there show exactly what it draws: the same pixels once decoded. The
// encoded bytes are not compared, since they follow the encoder's version
// (Huffman tables, zlib's choices) while the picture does not; raw pixels
// are compared byte for byte.
//
//   draw_resources RESOURCES_DIR
//   draw_resources --check RESOURCES_DIR
#include "drawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

namespace {

struct Output {
  QString name;
  QByteArray bytes;
  // Verifies the encoded bytes; empty when they are right.
  std::function<QString(const QByteArray&)> check;
  // Compares the committed file with the fresh bytes; empty when alike.
  std::function<QString(const QByteArray&, const QByteArray&)> compare;
};

QString checkIconPng(const QByteArray& png, const QImage& icon) {
  const QImage decoded = QImage::fromData(png, "png");
  const QImage want = icon.convertToFormat(QImage::Format_ARGB32);
  if (decoded.isNull() || decoded.size() != want.size())
    return "does not decode to the icon's size";
  if (!decoded.hasAlphaChannel()) return "has no transparency";
  const QImage got = decoded.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const QRgb w = want.pixel(x, y);
      const QRgb g = got.pixel(x, y);
      if (qAlpha(w) == 0 ? qAlpha(g) != 0 : g != w)
        return QString("pixel %1,%2 differs from the icon").arg(x).arg(y);
    }
  return {};
}

// Empty when both files decode to the same size and the same pixels.
QString compareDecoded(const QByteArray& committed, const QByteArray& fresh) {
  const QImage was = QImage::fromData(committed);
  const QImage now = QImage::fromData(fresh);
  if (was.isNull()) return "does not decode";
  if (now.isNull()) return "the fresh drawing does not decode";
  if (was.size() != now.size())
    return QString("is %1x%2, a fresh drawing %3x%4")
        .arg(was.width())
        .arg(was.height())
        .arg(now.width())
        .arg(now.height());
  const QImage a = was.convertToFormat(QImage::Format_ARGB32);
  const QImage b = now.convertToFormat(QImage::Format_ARGB32);
  int differing = 0;
  QString first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
        first = QString("%1,%2 is %3, a fresh drawing %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QChar('0'))
                    .arg(b.pixel(x, y), 8, 16, QChar('0'));
  if (differing == 0) return {};
  return QString("%1 pixels differ from a fresh drawing; the first, %2")
      .arg(differing)
      .arg(first);
}

// The twice-size picture: grey, exactly twice the picture's size, and the
// same drawing: each 2 x 2 block of it is black or white as the picture's
// pixel is, but where the finer slants and rounded ends fall otherwise.
QString checkRig2x(const QByteArray& png) {
  const QImage decoded = QImage::fromData(png, "png");
  const QImage rig = drawing::drawRig(1);
  if (decoded.isNull() || decoded.size() != rig.size() * 2 ||
      !decoded.isGrayscale())
    return "does not decode to a grey picture twice the picture's size";
  const QImage grey = decoded.convertToFormat(QImage::Format_Grayscale8);
  int differing = 0;
  for (int y = 0; y < rig.height(); ++y)
    for (int x = 0; x < rig.width(); ++x) {
      const int sum = grey.pixelColor(2 * x, 2 * y).value() +
                      grey.pixelColor(2 * x + 1, 2 * y).value() +
                      grey.pixelColor(2 * x, 2 * y + 1).value() +
                      grey.pixelColor(2 * x + 1, 2 * y + 1).value();
      if (std::abs(sum / 4 - rig.pixelColor(x, y).value()) > 128) ++differing;
    }
  if (differing > rig.width() * rig.height() / 50)
    return QString("%1 pixels differ from the 1x drawing").arg(differing);
  return {};
}

// The raw icon: exactly the icon's pixels, its side from its length.
QString checkIconRaw(const QByteArray& raw, const QImage& icon) {
  const qsizetype pixels = raw.size() / 4;
  const int side = icon.width();
  if (icon.height() != side || raw.size() % 4 != 0 ||
      pixels != qsizetype{side} * side)
    return QString("is %1 bytes, not %2 x %2 pixels of 4 bytes")
        .arg(raw.size())
        .arg(side);
  const QImage want = icon.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const auto* p = reinterpret_cast<const uchar*>(raw.constData()) +
                      4 * (qsizetype{y} * side + x);
      const QRgb w = want.pixel(x, y);
      if (qRgba(p[0], p[1], p[2], p[3]) != w)
        return QString("pixel %1,%2 differs from the icon").arg(x).arg(y);
    }
  return {};
}

QString compareBytes(const QByteArray& committed, const QByteArray& fresh) {
  if (committed == fresh) return {};
  qsizetype at = 0;
  while (at < committed.size() && at < fresh.size() &&
         committed[at] == fresh[at])
    ++at;
  return QString("differs from a fresh drawing from byte %1 on").arg(at);
}

std::vector<Output> drawAll() {
  std::vector<Output> out;
  out.push_back({"rig.jpg", drawing::encodeRigJpeg(drawing::drawRig()),
                 drawing::checkRigJpeg, compareDecoded});
  out.push_back({"mainicon.png", drawing::encodePng(drawing::iconImage(1)),
                 [](const QByteArray& b) {
                   return checkIconPng(b, drawing::iconImage(1));
                 },
                 compareDecoded});
  out.push_back({"mainicon@2x.png", drawing::encodePng(drawing::iconImage2x()),
                 [](const QByteArray& b) {
                   return checkIconPng(b, drawing::iconImage2x());
                 },
                 compareDecoded});
  out.push_back({"freijo-256.png", drawing::encodePng(drawing::iconImage(8)),
                 [](const QByteArray& b) {
                   return checkIconPng(b, drawing::iconImage(8));
                 },
                 compareDecoded});
  out.push_back({"rig@2x.png", drawing::encodePng(drawing::drawRig(2)),
                 checkRig2x, compareDecoded});
  out.push_back({"mainicon.rgba", drawing::encodeRawRgba(drawing::iconImage(1)),
                 [](const QByteArray& b) {
                   return checkIconRaw(b, drawing::iconImage(1));
                 },
                 compareBytes});
  out.push_back({"mainicon@2x.rgba",
                 drawing::encodeRawRgba(drawing::iconImage2x()),
                 [](const QByteArray& b) {
                   return checkIconRaw(b, drawing::iconImage2x());
                 },
                 compareBytes});
  return out;
}

int usage() {
  std::fprintf(stderr, "usage: draw_resources [--check] RESOURCES_DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  const bool checkOnly = !args.isEmpty() && args.first() == "--check";
  if (checkOnly) args.removeFirst();
  if (args.size() != 1) return usage();
  const QDir dir(args.first());
  if (!dir.exists()) {
    std::fprintf(stderr, "draw_resources: no folder %s\n",
                 qPrintable(args.first()));
    return 2;
  }

  std::vector<Output> outputs;
  try {
    outputs = drawAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "draw_resources: %s\n", e.what());
    return 1;
  }

  int failures = 0;
  for (const Output& o : outputs) {
    // Nothing is written unless every output passes: a half-regenerated
    // set would be worse than the old one.
    if (const QString problem = o.check(o.bytes); !problem.isEmpty()) {
      std::fprintf(stderr, "draw_resources: %s: %s\n", qPrintable(o.name),
                   qPrintable(problem));
      ++failures;
    }
  }
  if (failures) return 1;

  for (const Output& o : outputs) {
    const QString path = dir.filePath(o.name);
    QFile file(path);
    if (checkOnly) {
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "draw_resources: cannot read %s\n",
                     qPrintable(path));
        ++failures;
        continue;
      }
      // The committed file is held to the same checks as the fresh one:
      // the same pixels could come in another kind of file.
      const QByteArray committed = file.readAll();
      for (const QString& problem :
           {o.check(committed), o.compare(committed, o.bytes)})
        if (!problem.isEmpty()) {
          std::fprintf(stderr, "draw_resources: %s: %s\n", qPrintable(path),
                       qPrintable(problem));
          ++failures;
        }
      continue;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(o.bytes) != o.bytes.size() || !file.flush()) {
      std::fprintf(stderr, "draw_resources: cannot write %s\n",
                   qPrintable(path));
      ++failures;
      continue;
    }
    std::printf("%s: %lld bytes\n", qPrintable(path),
                static_cast<long long>(o.bytes.size()));
  }
  return failures ? 1 : 0;
}
