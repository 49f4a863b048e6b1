// The program's title, made from the name it was started by: it captions
// the error boxes and names the program to the desktop.
#pragma once

#include <QByteArrayView>
#include <QString>

// The executable's file name without directory, cut at its first ".",
// every character after the first lower-cased: "BEAM.CALC" gives "Beam".
QString TitleFromExecutablePath(QByteArrayView path);
