// The start of a test program that needs the application object: the
// number separators first, then TApplication (whose notify reports errors),
// then the floating-point setting of the run, as the program itself does.
#pragma once

#include <QTest>

#include "calc/number_separators.h"
#include "ui/application.h"
#include "ui/floating_point.h"
#include "ui/text_metrics.h"

#define FREIJO_UI_TEST_MAIN(TestClass)          \
  int main(int argc, char** argv) {             \
    ReadNumberSeparators();                     \
    UseHintedTrueTypeAdvances();                \
    TApplication application(argc, argv);       \
    InitFloatingPoint();                        \
    TestClass test;                             \
    return QTest::qExec(&test, argc, argv);     \
  }
