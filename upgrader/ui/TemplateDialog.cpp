/*
 * Gives the upgrader's windows a fixed size from dialog units, and helpers that place each control
 * through DialogRect, name it with ControlName so it can be found by number, and parent it to the
 * dialog, which then owns and deletes it. Each window centres itself in showEvent after QDialog's
 * own handling, every time it is shown. ScreenText turns the texts' Windows line ends into single
 * line breaks.
 */
#include "TemplateDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "CenterWindow.h"
#include "DialogUnits.h"
#include "ProgressBar.h"

namespace kivui {

// Decodes UTF-8, then goes through the same line-end replacement.
QString ScreenText(const char* text) { return ScreenText(QString::fromUtf8(text)); }

QString ScreenText(const QString& text) {
  QString screen = text;
  // Only the pair is replaced, so "a\r\nb" becomes "a\nb", while a lone \r or \n stays as it is.
  screen.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return screen;
}

// Example: control 1010 is named "id1010".
QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

TemplateDialog::TemplateDialog(int widthUnits, int heightUnits, const QString& caption)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setFixedSize(DialogSize(widthUnits, heightUnits));
}

void TemplateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterWindow(this);
}

QPlainTextEdit* TemplateDialog::AddTextBox(int id, int x, int y, int width, int height, const QString& text) {
  auto* box = new QPlainTextEdit(this);
  box->setObjectName(ControlName(id));
  box->setGeometry(DialogRect(x, y, width, height));
  box->setReadOnly(true);
  // No frame, a transparent viewport and a zero document margin make the box look like plain text
  // on the window background.
  box->setFrameShape(QFrame::NoFrame);
  box->setFocusPolicy(Qt::NoFocus);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->viewport()->setAutoFillBackground(false);
  box->document()->setDocumentMargin(0);
  box->setPlainText(ScreenText(text));
  return box;
}

QPlainTextEdit* TemplateDialog::AddTextBox(int id, int x, int y, int width, int height, const char* text) {
  return AddTextBox(id, x, y, width, height, QString::fromUtf8(text));
}

QLineEdit* TemplateDialog::AddReadOnlyLine(int id, int x, int y, int width, int height, const QString& text,
                                           bool border) {
  // Built on AddEntry, so it gets the same name and geometry.
  QLineEdit* line = AddEntry(id, x, y, width, height, text);
  line->setReadOnly(true);
  line->setFrame(border);
  // Without a border the line takes no focus and paints its base in the window colour, so it reads
  // as a label.
  if (!border) {
    line->setFocusPolicy(Qt::NoFocus);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    line->setPalette(palette);
  }
  return line;
}

QLineEdit* TemplateDialog::AddEntry(int id, int x, int y, int width, int height, const QString& text) {
  auto* line = new QLineEdit(text, this);
  line->setObjectName(ControlName(id));
  line->setGeometry(DialogRect(x, y, width, height));
  return line;
}

QLabel* TemplateDialog::AddLabel(int x, int y, int width, int height, const QString& text, Qt::Alignment alignment) {
  auto* label = new QLabel(text, this);
  label->setGeometry(DialogRect(x, y, width, height));
  // Plain text format keeps Qt from reading the text as markup.
  label->setTextFormat(Qt::PlainText);
  // Vertical centring is always added to whatever alignment the caller gives.
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

QPushButton* TemplateDialog::AddButton(int id, int x, int y, int width, int height, const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(ControlName(id));
  button->setGeometry(DialogRect(x, y, width, height));
  return button;
}

ProgressBar* TemplateDialog::AddProgressBar(int id, int x, int y, int width, int height) {
  auto* bar = new ProgressBar(this);
  bar->setObjectName(ControlName(id));
  bar->setGeometry(DialogRect(x, y, width, height));
  return bar;
}

QLabel* TemplateDialog::AddWarning(const QString& name, int x, int y, int width, int height, const QString& text) {
  QLabel* warning = AddLabel(x, y, width, height, text, Qt::AlignHCenter);
  warning->setObjectName(name);
  warning->setWordWrap(true);
  QPalette palette = warning->palette();
  // Only the text colour changes; the background stays the window's.
  palette.setColor(QPalette::WindowText, QColor(0xa0, 0x10, 0x10));
  warning->setPalette(palette);
  return warning;
}

void TemplateDialog::SetDefaultButton(QPushButton* button) {
  // Every other push button in the window loses its default flag, so at most one is default; a
  // null button clears them all.
  for (QPushButton* other : findChildren<QPushButton*>()) other->setDefault(other == button);
}

}  // namespace kivui
