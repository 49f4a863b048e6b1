/*
 * Derives a title from a path by cutting bytes first, then decoding and lower-casing.
 */
#include "ui/rules/program_title.h"

#include <QByteArray>
#include <QFile>

QString TitleFromExecutablePath(QByteArrayView path) {
  QByteArray name = path.toByteArray();
  const qsizetype slash = name.lastIndexOf('/');
  if (slash >= 0) name = name.mid(slash + 1);
  const qsizetype dot = name.indexOf('.');
  if (dot >= 0) name.truncate(dot);
  QString title = QFile::decodeName(name);
  if (title.isEmpty()) return title;
  // A high surrogate keeps its low half, so a first character stored as two units is not split.
  const qsizetype first = title.at(0).isHighSurrogate() ? 2 : 1;
  return title.left(first) + title.mid(first).toLower();
}
