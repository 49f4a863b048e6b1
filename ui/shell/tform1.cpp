#include "ui/shell/tform1.h"

#include <QByteArray>

#include <string>
#include <string_view>

#include "calc/breaking_load.h"
#include "ui/rules/calculate_fields.h"
#include "ui/shell/form_builder.h"
#include "ui/shell/result_announcement.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QObject* owner) : TForm1(owner, ScreenPixelsPerInch()) {}

TForm1::TForm1(QObject* owner, int screen_ppi) : TForm(owner) {
  FormBuilder::Load(*this, screen_ppi);
}

// The form's field of that name, as the layout filled it.
TEdit* TForm1::Field(const char* name) const {
  return property(name).value<TEdit*>();
}

// An event handler: it changes what the form shows, through its controls.
// NOLINTNEXTLINE(readability-make-member-function-const)
void TForm1::Button1Click(QObject* /*Sender*/) {
  const QByteArray span = Field(kCalculateInputs[0])->text().toUtf8();
  const QByteArray width = Field(kCalculateInputs[1])->text().toUtf8();
  const QByteArray height = Field(kCalculateInputs[2])->text().toUtf8();
  const QByteArray stress = Field(kCalculateInputs[3])->text().toUtf8();
  const std::string load = CalculateBreakingLoad(
      std::string_view(span.constData(), static_cast<std::size_t>(span.size())),
      std::string_view(width.constData(),
                       static_cast<std::size_t>(width.size())),
      std::string_view(height.constData(),
                       static_cast<std::size_t>(height.size())),
      std::string_view(stress.constData(),
                       static_cast<std::size_t>(stress.size())));
  TEdit* const result = Field(kCalculateResult);
  result->setText(
      QString::fromUtf8(load.data(), static_cast<qsizetype>(load.size())));
  // Heard where the user is, as the result's caption and the result.
  AnnounceResult(Button1, result->accessibleName() + QStringLiteral(": ") +
                              result->text());
}
