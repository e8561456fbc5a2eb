/*
 * Rich text is always markup; auto text only when Qt::mightBeRichText says so.
 */
#include "ShownAsMarkup.h"

#include <QTextDocument>

bool ShownAsMarkup(Qt::TextFormat format, const QString& text) {
  return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}
