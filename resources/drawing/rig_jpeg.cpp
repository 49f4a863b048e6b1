// The rig picture as the layout stores it: a one-component baseline JFIF
// 1.01 file at 300 x 300 dots per inch, written by libjpeg, and the check
// that a file is one, from the header libjpeg reads back.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "drawing.h"
#include "ui/controls/jpeg_errors.h"

namespace drawing {

namespace {

constexpr int kDotsPerInch = 300;
// High enough that one-pixel black lines come out without visible ringing.
constexpr int kJpegQuality = 90;

// False when libjpeg gave up. Holds only C objects (see jpeg_errors.h).
bool compress(jpeg_compress_struct& info, JpegErrors& errors,
              const QImage& grey, unsigned char** out, unsigned long* size) {
  if (setjmp(errors.failed)) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(grey.width());
  info.image_height = static_cast<JDIMENSION>(grey.height());
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);  // baseline tables
  info.optimize_coding = TRUE;
  info.write_JFIF_header = TRUE;
  info.JFIF_major_version = 1;
  info.JFIF_minor_version = 1;
  info.density_unit = 1;  // dots per inch
  info.X_density = kDotsPerInch;
  info.Y_density = kDotsPerInch;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg only reads the row.
    auto* row = const_cast<JSAMPLE*>(
        grey.constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

// False when libjpeg gave up. Holds only C objects (see jpeg_errors.h).
bool readHeader(jpeg_decompress_struct& info, JpegErrors& errors,
                const QByteArray& jpeg) {
  if (setjmp(errors.failed)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  return true;
}

// What makes a frame baseline, as far as the header libjpeg reads tells
// (libjpeg 6b's interface does not say which frame marker it saw): 8-bit
// samples, sequential Huffman coding, at most two Huffman tables of each
// kind and quantisation steps of at most 255.
bool isBaseline(const jpeg_decompress_struct& info) {
  if (info.data_precision != 8 || info.progressive_mode || info.arith_code)
    return false;
  for (int c = 0; c < info.num_components; ++c)
    if (info.comp_info[c].dc_tbl_no > 1 || info.comp_info[c].ac_tbl_no > 1)
      return false;
  for (const JQUANT_TBL* table : info.quant_tbl_ptrs)
    if (table != nullptr)
      for (const UINT16 step : table->quantval)
        if (step > 255) return false;
  return true;
}

QString headerProblem(const jpeg_decompress_struct& info) {
  if (!info.saw_JFIF_marker) return "has no JFIF header";
  if (info.JFIF_major_version != 1 || info.JFIF_minor_version != 1)
    return QString("JFIF version is %1.%2, not 1.01")
        .arg(info.JFIF_major_version)
        .arg(info.JFIF_minor_version, 2, 10, QChar('0'));
  if (info.density_unit != 1 || info.X_density != kDotsPerInch ||
      info.Y_density != kDotsPerInch)
    return "density is not 300 x 300 dots per inch";
  if (!isBaseline(info)) return "is not baseline";
  if (info.data_precision != 8 || info.num_components != 1 ||
      info.jpeg_color_space != JCS_GRAYSCALE ||
      info.image_width != JDIMENSION(kRigWidth) ||
      info.image_height != JDIMENSION(kRigHeight))
    return QString("is %1-bit %2x%3 with %4 components, not 8-bit grey %5x%6")
        .arg(info.data_precision)
        .arg(info.image_width)
        .arg(info.image_height)
        .arg(info.num_components)
        .arg(kRigWidth)
        .arg(kRigHeight);
  return {};
}

}  // namespace

QByteArray encodeRigJpeg(const QImage& rig) {
  const QImage grey = rig.convertToFormat(QImage::Format_Grayscale8);
  jpeg_compress_struct info{};
  JpegErrors errors;
  UseJpegErrors(info, errors);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool written = compress(info, errors, grey, &out, &size);
  jpeg_destroy_compress(&info);
  QByteArray bytes;
  if (written)
    bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
  std::free(out);  // libjpeg's buffer is the caller's to free
  if (!written)
    throw std::runtime_error(std::string("JPEG encoding failed: ") +
                             errors.message);
  return bytes;
}

QString checkRigJpeg(const QByteArray& jpeg) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  UseJpegErrors(info, errors);
  QString problem = readHeader(info, errors, jpeg)
                        ? headerProblem(info)
                        : QString("does not read as a JPEG: ") + errors.message;
  jpeg_destroy_decompress(&info);
  return problem;
}

}  // namespace drawing
