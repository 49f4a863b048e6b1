/*
 * Builds the main window from its layout and runs the calculate command, which passes the texts of
 * four edits through CalculateBreakingLoad into Edit5 and then announces the result.
 */
#include "ui/tform1.h"

#include <QByteArray>

#include <string>
#include <string_view>

#include "calc/breaking_load.h"
#include "ui/form_builder.h"
#include "ui/result_announcement.h"

TForm1* Form1 = nullptr;

// The ratio comes from the primary screen, or is 96 when there is none.
TForm1::TForm1(QObject* owner) : TForm1(owner, ScreenPixelsPerInch()) {}

TForm1::TForm1(QObject* owner, int screen_ppi) : TForm(owner) {
  FormBuilder::Load(*this, screen_ppi);
}

// An event handler: it changes what the form shows, through its controls.
// NOLINTNEXTLINE(readability-make-member-function-const)
void TForm1::Button1Click(QObject* /*Sender*/) {
  // The views passed to the calculation only point into these four arrays, so the arrays must
  // outlive the call.
  const QByteArray span = Edit1->text().toUtf8();
  const QByteArray width = Edit2->text().toUtf8();
  const QByteArray height = Edit3->text().toUtf8();
  const QByteArray stress = Edit4->text().toUtf8();
  const std::string load = CalculateBreakingLoad(
      std::string_view(span.constData(), static_cast<std::size_t>(span.size())),
      std::string_view(width.constData(),
                       static_cast<std::size_t>(width.size())),
      std::string_view(height.constData(),
                       static_cast<std::size_t>(height.size())),
      std::string_view(stress.constData(),
                       static_cast<std::size_t>(stress.size())));
  // Set before the announcement, which reads the text back from Edit5.
  Edit5->setText(
      QString::fromUtf8(load.data(), static_cast<qsizetype>(load.size())));
  // Heard where the user is, as the result's caption and the result.
  AnnounceResult(
      Button1, Edit5->accessibleName() + QStringLiteral(": ") + Edit5->text());
}
