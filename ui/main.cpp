// Escolha do Freijó: the breaking load of a freijó batten in a three-point
// bending test.
#include "ui/shell/application.h"
#include "ui/shell/command_line.h"
#include "ui/shell/entry_routine.h"
#include "ui/shell/exit_status.h"
#include "ui/shell/tform1.h"

int main(int argc, char** argv) {
  // --help, --version and a wrong option answer in the terminal, with no
  // display needed, and end here with their own status.
  if (const auto status = AnswerCommandLine(argc, argv)) return *status;
  KeepExitStatusZero();
  return EndProcess(RunEntryRoutine(argc, argv, [](TApplication& application) {
    return new TForm1(&application);
  }));
}
