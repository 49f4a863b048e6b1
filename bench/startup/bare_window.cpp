// The floor the program's start-up is measured against: the least a Qt 6
// Widgets program does to show a window with text in it. A label is enough to
// start the font system, which any window with text pays for.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  // The main window's stored outer size (bench/startup/CMakeLists.txt).
  window.resize(FREIJO_WINDOW_WIDTH, FREIJO_WINDOW_HEIGHT);
  QLabel label(QStringLiteral("Carga de ruptura do sarrafo de freijó"),
               &window);
  label.move(8, 8);
  window.show();
  return QApplication::exec();
}
