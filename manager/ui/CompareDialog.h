// "Compare": two sets of settings side by side, one row per setting, the
// rows that differ marked; the same comparison as `varnel diff`.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QTableWidget;
class SettingsComparison;

class CompareDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CompareDialog(QWidget* parent = nullptr);

  // Fills the table: the setting, the left side, the right side; a differing
  // row is marked, and a side that lacks the setting is left empty.
  void ShowComparison(const std::string& leftLabel, const std::string& rightLabel,
                      const SettingsComparison& comparison);
  // Whether row is marked as differing.
  bool RowMarked(int row) const;

  QLabel* summary = nullptr;
  QCheckBox* onlyDifferences = nullptr;
  QTableWidget* table = nullptr;

 private:
  void HideSameRows(bool hide);
};
