// A panel painted with its colour scheme's gradient, an optional bevel and an
// optional bold caption in its middle.
#pragma once

#include <QFrame>
#include <QString>

#include "ColorScheme.h"

class GradientPanel : public QFrame {
  Q_OBJECT
 public:
  explicit GradientPanel(ColorScheme scheme, QWidget* parent = nullptr);
  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }
  void SetBevel(bool bevel);
  ColorScheme Scheme() const { return scheme_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorScheme scheme_;
  QString caption_;
  bool bevel_ = true;
};
