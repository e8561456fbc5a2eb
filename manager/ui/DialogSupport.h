// Small pieces the manager's dialogs share.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

// The windows were designed with outer sizes that include a sizeable frame and
// a caption bar; these are the client sizes that correspond.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 27;

void PlaceControl(QWidget* control, int left, int top, int width, int height);
// A caption label at its designed place, grown to its text so that a font
// wider than the one it was laid out for never cuts it off.
QLabel* PlaceLabel(const QString& text, QWidget* parent, int left, int top, int width, int height);
void CentreOnScreen(QWidget* window);

// Shows a modal message box and gives the button pressed. Its text is shown
// as plain text: names and other texts from files or devices are never read
// as markup.
QMessageBox::StandardButton ExecMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* parent);
