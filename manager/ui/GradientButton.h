// A push button painted with its colour scheme's gradient and rounded
// corners; pressed, the gradient turns upside down.
#pragma once

#include <QPushButton>
#include <QString>

#include "ColorScheme.h"

class GradientButton : public QPushButton {
  Q_OBJECT
 public:
  GradientButton(const QString& caption, ColorScheme scheme, QWidget* parent = nullptr);
  void SetScheme(ColorScheme scheme);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorScheme scheme_;
};
