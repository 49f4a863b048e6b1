/*
 * Decodes a JPEG held in memory into a QImage, each row written straight into the image. ReadJpeg
 * owns the decompressor, the error state and the image; Decode makes the libjpeg calls on them,
 * and its result decides between returning the image and throwing.
 */
#include "ui/controls/jpeg_reader.h"

#include <string>

#include "calc/errors.h"
#include "ui/controls/jpeg_errors.h"

namespace {

// False when libjpeg gave up. Holds only C objects (see jpeg_errors.h):
// `image` is the caller's.
bool Decode(jpeg_decompress_struct& info, JpegErrors& errors,
            QByteArrayView jpeg, QImage& image) {
  // Gives 0 on the first pass; a fatal error in a call below comes back here with 1.
  if (setjmp(errors.failed)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  const bool grey = info.num_components == 1;
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  image = QImage(static_cast<int>(info.output_width),
                 static_cast<int>(info.output_height),
                 grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  // libjpeg has not failed here, so the message ReadJpeg throws is written by hand.
  if (image.isNull()) {
    std::snprintf(errors.message, sizeof errors.message,
                  "no memory for %u x %u pixels", info.output_width,
                  info.output_height);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    // QImage pads rows to four bytes, so each address comes from scanLine.
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

QImage ReadJpeg(QByteArrayView jpeg) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  UseJpegErrors(info, errors);
  QImage image;
  const bool read = Decode(info, errors, jpeg, image);
  // Runs before the throw, which would skip it.
  jpeg_destroy_decompress(&info);
  if (!read)
    throw Exception(std::string("not a readable JPEG: ") + errors.message);
  return image;
}
