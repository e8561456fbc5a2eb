// Whether a label or message box shows its text as markup.
#pragma once

#include <QString>
#include <Qt>

bool ShownAsMarkup(Qt::TextFormat format, const QString& text);
