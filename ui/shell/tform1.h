// The main window: everything the user sees and works with. Its content is
// the layout resource "TFORM1"; the class adds the fields the layout fills by
// name and the one handler it binds by name, the calculate command.
#pragma once

#include <QObject>

#include "ui/controls/tbutton.h"
#include "ui/controls/tedit.h"
#include "ui/controls/tform.h"
#include "ui/controls/timage.h"
#include "ui/controls/tlabel.h"

class TForm1 : public TForm {
  Q_OBJECT
  Q_PROPERTY(TLabel* Label1 MEMBER Label1)
  Q_PROPERTY(TLabel* Label2 MEMBER Label2)
  Q_PROPERTY(TLabel* Label3 MEMBER Label3)
  Q_PROPERTY(TLabel* Label4 MEMBER Label4)
  Q_PROPERTY(TLabel* Label5 MEMBER Label5)
  Q_PROPERTY(TLabel* Label6 MEMBER Label6)
  Q_PROPERTY(TLabel* Label7 MEMBER Label7)
  Q_PROPERTY(TLabel* Label8 MEMBER Label8)
  Q_PROPERTY(TLabel* Label9 MEMBER Label9)
  Q_PROPERTY(TLabel* Label10 MEMBER Label10)
  Q_PROPERTY(TLabel* Label11 MEMBER Label11)
  Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
  Q_PROPERTY(TEdit* Edit2 MEMBER Edit2)
  Q_PROPERTY(TEdit* Edit3 MEMBER Edit3)
  Q_PROPERTY(TEdit* Edit4 MEMBER Edit4)
  Q_PROPERTY(TLabel* Label12 MEMBER Label12)
  Q_PROPERTY(TEdit* Edit5 MEMBER Edit5)
  Q_PROPERTY(TButton* Button1 MEMBER Button1)
  Q_PROPERTY(TLabel* Label13 MEMBER Label13)
  Q_PROPERTY(TImage* Image1 MEMBER Image1)
  Q_PROPERTY(TLabel* Label14 MEMBER Label14)

 public:
  // Builds the window, still hidden, with all its controls at their start
  // texts; `owner` is the application object.
  explicit TForm1(QObject* owner);
  // The same, as on a screen with `screen_ppi` logical pixels per inch.
  TForm1(QObject* owner, int screen_ppi);

  // Kept: all filled by name from the layout; the calculate command reads
  // its fields by name (ui/rules/calculate_fields.h).
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* Label9 = nullptr;
  TLabel* Label10 = nullptr;
  TLabel* Label11 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TLabel* Label12 = nullptr;
  TEdit* Edit5 = nullptr;
  TButton* Button1 = nullptr;
  TLabel* Label13 = nullptr;
  TImage* Image1 = nullptr;
  TLabel* Label14 = nullptr;

  // The calculate command: the breaking load from the texts of Edit1 to
  // Edit4 into Edit5. Catches nothing: an error leaves Edit5 as it was and
  // goes to the application's report. Sender, the button, is kept for the
  // handler's form and not read.
  // No caller names it: the layout's OnClick binds it by name
  // (ui/shell/event_binding.*).
  Q_INVOKABLE void Button1Click(QObject* Sender);

 private:
  TEdit* Field(const char* name) const;
};

// The one main window; empty until it is made, and again if making it fails.
// Kept: the form's global pointer the entry routine fills; nothing reads it.
extern TForm1* Form1;
