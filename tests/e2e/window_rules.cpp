// Prints what the end-to-end checks look for on the screen as the program
// itself makes it, so that no script restates the program's rules: the
// caption the error box takes from the executable's name.
//
//   window_rules EXECUTABLE
#include <cstdio>

#include "ui/rules/program_title.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: window_rules EXECUTABLE\n", stderr);
    return 2;
  }
  const QByteArray title =
      TitleFromExecutablePath(QByteArrayView(argv[1])).toUtf8();
  std::printf("box_title=%s\n", title.constData());
  return 0;
}
