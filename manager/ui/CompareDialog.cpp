/*
 * Fills the Compare dialog's table from a SettingsComparison, one row per setting, with its name
 * and the text shown for each side. A row whose setting differs gets a warm background, a bold
 * font, a tooltip saying why, and a true flag under Qt::UserRole on each of its cells. RowMarked
 * reads that flag back from the name cell, and HideSameRows uses it to hide the unmarked rows
 * while the check box is ticked. ShowComparison rebuilds every row, so at its end it applies the
 * check box's current state again.
 */
#include "CompareDialog.h"

#include <QBrush>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Latin1Text.h"
#include "SettingsComparison.h"

namespace {

enum Column { kSettingColumn, kLeftColumn, kRightColumn, kColumnCount };

// Marked rows: a warm background and a bold name, readable in any style.
const QColor kMarkedBackground(255, 236, 179);

const QString kAbsentText = QStringLiteral("(not there)");

QString SideText(const SettingDifference& setting, const ComparedValue& value) {
  // A side that lacks the setting shows this text in place of a value; ShowComparison then sets it
  // in grey italics so it cannot pass for a value.
  if (!value.present) return kAbsentText;
  // Whether the two sides differ only in their sent value is passed to ShownText, which chooses
  // the text of the value; TextFromBytes then turns those bytes into a QString.
  return TextFromBytes(SettingsComparison::ShownText(value, SettingsComparison::DiffersOnlyInSentValue(setting)));
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // The cell is enabled and selectable but not editable, so rows can be highlighted but never
  // changed.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

CompareDialog::CompareDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CompareDialog"));
  setWindowTitle(QStringLiteral("Compare"));
  resize(640, 420);

  summary = new QLabel(this);
  summary->setTextFormat(Qt::PlainText);
  onlyDifferences = new QCheckBox(QStringLiteral("&Only the settings that differ"), this);
  table = new QTableWidget(0, kColumnCount, this);
  table->setObjectName(QStringLiteral("comparisonTable"));
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(onlyDifferences, &QCheckBox::toggled, this, &CompareDialog::HideSameRows);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary);
  layout->addWidget(onlyDifferences);
  layout->addWidget(table);
  layout->addWidget(buttons);
}

void CompareDialog::ShowComparison(const std::string& leftLabel, const std::string& rightLabel,
                                   const SettingsComparison& comparison) {
  table->setHorizontalHeaderLabels({QStringLiteral("Setting"), TextFromBytes(leftLabel), TextFromBytes(rightLabel)});
  const std::vector<SettingDifference>& settings = comparison.AllSettings();
  // The row count is set before the loop, which then fills every row; any rows left from an
  // earlier call beyond the new count are removed.
  table->setRowCount(static_cast<int>(settings.size()));
  for (int row = 0; row < table->rowCount(); ++row) {
    const SettingDifference& setting = settings[static_cast<std::size_t>(row)];
    table->setItem(row, kSettingColumn, Cell(TextFromBytes(setting.name)));
    table->setItem(row, kLeftColumn, Cell(SideText(setting, setting.left)));
    table->setItem(row, kRightColumn, Cell(SideText(setting, setting.right)));
    // A side without the setting reads differently from any value it could hold.
    for (const auto& [column, value] : {std::pair{kLeftColumn, setting.left}, std::pair{kRightColumn, setting.right}}) {
      if (value.present) continue;
      QTableWidgetItem* item = table->item(row, column);
      QFont font = item->font();
      font.setItalic(true);
      item->setFont(font);
      item->setForeground(Qt::gray);
    }
    if (!setting.Differs()) continue;
    for (int column = 0; column < kColumnCount; ++column) {
      QTableWidgetItem* item = table->item(row, column);
      item->setBackground(kMarkedBackground);
      QFont font = item->font();
      font.setBold(true);
      item->setFont(font);
      // This is the flag RowMarked reads. It is set on every cell of the row, but only the name
      // cell's copy is ever read.
      item->setData(Qt::UserRole, true);
    }
    // Separates a setting that exists on only one side from one that exists on both sides with
    // different values.
    const QString why = setting.OnlyLeft()    ? QStringLiteral("Only on the left")
                        : setting.OnlyRight() ? QStringLiteral("Only on the right")
                                              : QStringLiteral("Changed");
    table->item(row, kSettingColumn)->setToolTip(why);
  }
  table->resizeColumnsToContents();
  const std::size_t differing = comparison.Differences().size();
  // For example, 0 gives the "same" sentence, 1 gives the singular sentence, and 7 gives "7
  // settings differ (marked).".
  summary->setText(differing == 0 ? QStringLiteral("The settings are the same.")
                   : differing == 1
                       ? QStringLiteral("1 setting differs (marked).")
                       : QStringLiteral("%1 settings differ (marked).").arg(static_cast<qulonglong>(differing)));
  // The rows were just rebuilt and are all visible, so a ticked box has to hide the unmarked ones
  // again.
  HideSameRows(onlyDifferences->isChecked());
}

bool CompareDialog::RowMarked(int row) const {
  const QTableWidgetItem* item = table->item(row, kSettingColumn);
  // A missing item counts as unmarked, for example a row past the end or any row before
  // ShowComparison has filled the table.
  return item && item->data(Qt::UserRole).toBool();
}

void CompareDialog::HideSameRows(bool hide) {
  // When hide is false every row is shown; when it is true only the marked rows stay visible.
  for (int row = 0; row < table->rowCount(); ++row) table->setRowHidden(row, hide && !RowMarked(row));
}
