/*
 * Gives assistive technology access to the text, caret and selection of edit boxes, and quiets the
 * events a box raises while it is being entered. InstallEditAccessible registers both halves with
 * Qt: a factory that makes an EditAccessible for a box, and an update handler that sees
 * accessibility events before they are delivered. While an EditEntry lives, its box is held in
 * `entering`, and the handler drops that box's selection and caret events. Other events go on
 * through PassOn.
 */
#include "ui/controls/edit_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRect>
#include <QString>

#include <algorithm>

namespace {

class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  explicit EditAccessible(QLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {
    QObject::connect(edit, &QLineEdit::selectionChanged, edit,
                     [this] { KeepSelection(); });
    // The box may already have a selection from before the signal was connected.
    KeepSelection();
  }

  // The result is a bare pointer, so each cast must first go to the exact base class: with several
  // bases, they lie at different addresses within the object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->text();
    return QAccessibleWidget::text(t);
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value)
      Edit()->setText(text);
    else
      QAccessibleWidget::setText(t, text);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (Edit()->isReadOnly())
      s.readOnly = true;
    else
      s.editable = true;
    s.selectableText = true;
    return s;
  }

  // --- text
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    const auto [from, to] = Selection();
    // Without a selection, or for an index other than 0, the caller keeps the 0 and 0 set above.
    if (index == 0 && from < to) {
      *start = from;
      *end = to;
    }
  }
  int selectionCount() const override {
    const auto [from, to] = Selection();
    return from < to ? 1 : 0;
  }
  // A line edit holds a single selection, so adding one replaces the one there.
  void addSelection(int start, int end) override {
    setSelection(0, start, end);
  }
  void removeSelection(int index) override {
    if (index == 0) Edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    // QLineEdit wants a length, not an end: 2 to 5 is passed as 2 and 3.
    Edit()->setSelection(start, end - start);
  }

  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override {
    Edit()->setCursorPosition(position);
  }

  QString text(int start, int end) const override {
    const QString all = Edit()->text();
    // A negative or too large end means the end of the text. It is settled before start, which is
    // then held within it: text(4, 2) gives an empty string.
    if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
    start = std::clamp(start, 0, end);
    return all.mid(start, end - start);
  }
  int characterCount() const override {
    return static_cast<int>(Edit()->text().size());
  }

  // The box's text has one look throughout: one run, holding no attribute
  // of its own, from its first character to its end.
  QString attributes(int offset, int* start, int* end) const override {
    const int count = characterCount();
    // An offset equal to the count is valid here, being the caret's place after the last
    // character; characterRect refuses it, as no character stands there.
    if (offset < 0 || offset > count) {
      *start = *end = -1;
      return {};
    }
    *start = 0;
    *end = count;
    return {};
  }

  // Where a character stands, in screen coordinates: measured in the box's
  // font from the start of its text, for text that fits the box.
  QRect characterRect(int offset) const override {
    const QLineEdit* edit = Edit();
    const QString all = edit->text();
    if (offset < 0 || offset >= all.size()) return {};
    const QFontMetrics metrics(edit->font());
    const QRect contents =
        edit->contentsRect().marginsRemoved(edit->textMargins());
    const int x = contents.x() + metrics.horizontalAdvance(all.left(offset));
    const int width = metrics.horizontalAdvance(all.at(offset));
    const int y = contents.y() + (contents.height() - metrics.height()) / 2;
    const QRect local(x, y, width, metrics.height());
    return {edit->mapToGlobal(local.topLeft()), local.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QLineEdit* edit = Edit();
    const QPoint local = edit->mapFromGlobal(point);
    if (!edit->rect().contains(local)) return -1;
    // The cast is needed because cursorPositionAt is not a const method, though it changes nothing
    // here.
    return const_cast<QLineEdit*>(edit)->cursorPositionAt(local);
  }
  void scrollToSubstring(int start, int end) override {
    // The end is brought into view first and the start last, so if both do not fit, the start is
    // what remains visible. The caret stays there.
    Edit()->setCursorPosition(end);
    Edit()->setCursorPosition(start);
  }

  // --- editable text
  void deleteText(int start, int end) override {
    // The edits of this section replace the whole text, and setText also clears the selection and
    // the undo history and puts the caret at the end. Deleting 2 to 5 from "abcdefg" leaves
    // "abfg".
    Edit()->setText(Edit()->text().remove(start, end - start));
  }
  void insertText(int offset, const QString& text) override {
    Edit()->setText(Edit()->text().insert(offset, text));
  }
  void replaceText(int start, int end, const QString& text) override {
    Edit()->setText(Edit()->text().replace(start, end - start, text));
  }

 private:
  // The cast holds because the constructor accepts nothing but a QLineEdit.
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }

  // The selection as [from, to): the box's own while it has the focus,
  // otherwise the one it had when it lost the focus, within today's text.
  std::pair<int, int> Selection() const {
    const QLineEdit* edit = Edit();
    if (edit->hasFocus() || kept_from_ < 0) {
      if (!edit->hasSelectedText()) return {0, 0};
      const int from = edit->selectionStart();
      return {from, from + static_cast<int>(edit->selectedText().size())};
    }
    // The text may have become shorter since: a kept 3 to 8 reads as 3 to 5 in five characters,
    // and as 2 to 2, no selection, in two.
    const int count = characterCount();
    return {std::min(kept_from_, count), std::min(kept_to_, count)};
  }

  // Changes without the focus are ignored, so a selection cleared after the focus has gone does
  // not overwrite the kept one. With the focus and nothing selected, 0 and 0 are stored, which
  // means "none" rather than "not known".
  void KeepSelection() {
    const QLineEdit* edit = Edit();
    if (!edit->hasFocus()) return;
    kept_from_ = edit->hasSelectedText() ? edit->selectionStart() : 0;
    kept_to_ = edit->hasSelectedText()
                   ? kept_from_ + static_cast<int>(edit->selectedText().size())
                   : 0;
  }

  // Negative until a selection has been recorded with the focus; until then Selection asks the box
  // itself.
  int kept_from_ = -1;
  int kept_to_ = -1;
};

// Returning null leaves the object to Qt's other factories. The cast relies on the class named
// here deriving from QLineEdit; the check covers no more than its being a widget.
QAccessibleInterface* EditAccessibleFor(const QString& class_name,
                                        QObject* object) {
  if (class_name == QLatin1String("TEdit") && object && object->isWidgetType())
    return new EditAccessible(static_cast<QLineEdit*>(object));
  return nullptr;
}

// The box whose focus-in is running, if any.
QWidget* entering = nullptr;
// What installUpdateHandler returned at installation; null if no handler was set before.
QAccessible::UpdateHandler next_handler = nullptr;

void PassOn(QAccessibleEvent* event);

void HoldBackEntry(QAccessibleEvent* event) {
  if (entering && event->object() == entering &&
      (event->type() == QAccessible::TextSelectionChanged ||
       event->type() == QAccessible::TextCaretMoved))
    return;
  PassOn(event);
}

// To the handler before this one or, where there was none, to Qt's own
// delivery (the platform's bridge), which runs while no handler is set.
void PassOn(QAccessibleEvent* event) {
  if (next_handler) {
    next_handler(event);
    return;
  }
  // The handler has to be out of the way during the delivery: updateAccessibility would otherwise
  // call HoldBackEntry again, and that would come back here without end. It is put back afterwards
  // so that later events are filtered too.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(HoldBackEntry);
}

}  // namespace

void InstallEditAccessible() {
  // The static runs the installation once, however often this is called. A second one would get
  // HoldBackEntry back as the previous handler, and PassOn would then call it for ever.
  static const bool installed = [] {
    QAccessible::installFactory(EditAccessibleFor);
    next_handler = QAccessible::installUpdateHandler(HoldBackEntry);
    return true;
  }();
  (void)installed;
}

// Remembers the box entered before, so entries can nest; they must end in the reverse order of
// their start for `entering` to be restored correctly.
EditEntry::EditEntry(QWidget* edit) : before_(entering) { entering = edit; }

EditEntry::~EditEntry() { entering = before_; }
