// libjpeg's fatal errors as a jump back to the caller, shared by the
// program's reader and the drawing tool. libjpeg calls error_exit and
// expects it not to return; a C++ exception cannot be relied on to unwind
// through its C frames on every architecture, so the handler longjmps.
//
// The caller makes a JpegErrors, passes it to UseJpegErrors before
// jpeg_create_compress or jpeg_create_decompress, and calls setjmp(failed)
// at the top of a function that then makes the library's calls. That
// function holds only C objects (a jump skips destructors) and writes only
// through references and pointers to the caller's objects. After a jump,
// `message` holds libjpeg's text for the error; jpeg_destroy_* is still
// called, and frees what was allocated.
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first.

#include <jpeglib.h>

struct JpegErrors {
  jpeg_error_mgr manager{};  // first, so that libjpeg's pointer is ours
  std::jmp_buf failed{};
  char message[JMSG_LENGTH_MAX] = {};
};

// Warnings (a damaged but readable file) are ignored.
template <class Info>
void UseJpegErrors(Info& info, JpegErrors& errors) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = [](j_common_ptr common) {
    auto* own = reinterpret_cast<JpegErrors*>(common->err);
    (*common->err->format_message)(common, own->message);
    std::longjmp(own->failed, 1);
  };
  errors.manager.emit_message = [](j_common_ptr /*common*/, int /*level*/) {};
}
