// The main window as the program shows it, for the window tests: made,
// named Form1 (where the program's own code reaches it), shown and active.
#pragma once

#include <QTest>

#include <memory>

#include "ui/shell/application.h"
#include "ui/shell/tform1.h"

// Null, and Form1 with it, when the window does not become active in time.
inline std::unique_ptr<TForm1> ShownMainWindow() {
  auto form = std::make_unique<TForm1>(Application());
  Form1 = form.get();
  form->show();
  if (!QTest::qWaitForWindowActive(form.get())) {
    Form1 = nullptr;
    return nullptr;
  }
  return form;
}
