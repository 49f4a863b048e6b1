// Escolha do Freijó: the breaking load of a freijó batten in a three-point
// bending test.
#include "ui/application.h"
#include "ui/entry_routine.h"
#include "ui/exit_status.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  KeepExitStatusZero();
  return EndProcess(RunEntryRoutine(argc, argv, [](TApplication& application) {
    return new TForm1(&application);
  }));
}
