// The start of a test program that needs the application object: the
// number separators first, then TApplication (whose notify reports errors),
// then the floating-point setting of the run, as the program itself does.
//
// Every such test runs with a comma as the decimal separator, as the start
// texts are written (the test's environment sets LC_ALL=pt_BR.UTF-8); a
// machine without that locale fails here, before any test, saying so.
#pragma once

#include <QTest>

#include <cstdio>

#include "calc/number_separators.h"
#include "ui/controls/text_metrics.h"
#include "ui/shell/application.h"
#include "ui/shell/floating_point.h"

#define FREIJO_UI_TEST_MAIN(TestClass)                            \
  int main(int argc, char** argv) {                               \
    ReadNumberSeparators();                                       \
    if (DecimalSeparator != ',') {                                \
      std::fputs(                                                 \
          "these tests need the locale pt_BR.UTF-8 (generate it " \
          "with locale-gen)\n",                                   \
          stderr);                                                \
      return 1;                                                   \
    }                                                             \
    UseHintedTrueTypeAdvances();                                  \
    TApplication application(argc, argv);                         \
    InitFloatingPoint();                                          \
    TestClass test;                                               \
    return QTest::qExec(&test, argc, argv);                       \
  }
