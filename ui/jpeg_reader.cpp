#include "ui/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first.
#include <string>

#include <jpeglib.h>

#include "calc/errors.h"

namespace {

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back to Decode, whose frame holds only C objects, so the jump
// skips no destructor.
struct Decoder {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed{};
  char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  auto* decoder = static_cast<Decoder*>(info->client_data);
  (*info->err->format_message)(info, decoder->message);
  std::longjmp(decoder->failed, 1);
}

// Libjpeg's warnings (a damaged but readable file) are not errors here.
void Ignore(j_common_ptr /*info*/, int /*level*/) {}

// False, with the decoder's message set, when libjpeg gave up. `image` is
// the caller's, so it is a valid object whether or not a jump came.
bool Decode(Decoder& decoder, QByteArrayView jpeg, QImage& image) {
  jpeg_decompress_struct& info = decoder.info;
  if (setjmp(decoder.failed)) return false;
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
  if (image.isNull()) {
    std::snprintf(decoder.message, sizeof decoder.message,
                  "no memory for %u x %u pixels", info.output_width,
                  info.output_height);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

QImage ReadJpeg(QByteArrayView jpeg) {
  Decoder decoder;
  decoder.info.err = jpeg_std_error(&decoder.errors);
  decoder.errors.error_exit = JumpOut;
  decoder.errors.emit_message = Ignore;
  decoder.info.client_data = &decoder;
  QImage image;
  const bool read = Decode(decoder, jpeg, image);
  // Safe also when the creation failed: it frees only what was allocated.
  jpeg_destroy_decompress(&decoder.info);
  if (!read)
    throw Exception(std::string("not a readable JPEG: ") + decoder.message);
  return image;
}
