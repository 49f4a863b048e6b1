// The texts of the menu an edit box pops up for the right button or the
// menu key, as the user reads them: without the mnemonic's "&" and the
// shortcut after the tab. Empty when no menu popped up.
#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The Portuguese texts Qt's own translations give that menu.
inline const QStringList kPortugueseEditMenu{
    "Desfazer", "Refazer", "Recortar",       "Copiar",
    "Colar",    "Excluir", "Selecionar tudo"};

inline QStringList EditMenuTexts(QWidget* edit) {
  const QPoint inside(5, 5);
  // As the right button delivers it, through the application object; the
  // edit box pops its menu up and returns.
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside,
                          edit->mapToGlobal(inside));
  QApplication::sendEvent(edit, &event);
  const QPointer<QMenu> menu =
      qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QStringList texts;
  if (!menu) return texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator())
      texts << action->text()
                   .remove(QLatin1Char('&'))
                   .section(QLatin1Char('\t'), 0, 0);
  menu->close();
  return texts;
}
