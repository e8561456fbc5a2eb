// Gradient panels and buttons in the colour schemes the windows were designed
// with (the look of the XiControls pack, drawn by us).
#pragma once

#include <QFrame>
#include <QPushButton>
#include <QString>

enum class TColorScheme { csSun, csDesert, csSky, csNeoDesert, csSilver, csNeoSilver };

struct TSchemeColors {
  QColor top;
  QColor bottom;
  QColor text;
  QColor border;
};

TSchemeColors SchemeColors(TColorScheme scheme);

class TXiPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TXiPanel(TColorScheme scheme, QWidget* parent = nullptr);
  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }
  void SetBevel(bool bevel);
  TColorScheme Scheme() const { return scheme_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TColorScheme scheme_;
  QString caption_;
  bool bevel_ = true;
};

class TXiButton : public QPushButton {
  Q_OBJECT
 public:
  TXiButton(const QString& caption, TColorScheme scheme, QWidget* parent = nullptr);
  void SetScheme(TColorScheme scheme);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TColorScheme scheme_;
};
