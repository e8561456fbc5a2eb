/*
 * Converts between byte strings and widget text, one byte per Latin-1 character; BytesFromText
 * refuses any character above 0xFF.
 */
#include "Latin1Text.h"

QString TextFromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool BytesFromText(const QString& text, std::string& bytes) {
  for (QChar c : text)
    if (c.unicode() > 0xFF) return false;
  const QByteArray latin = text.toLatin1();
  bytes.assign(latin.constData(), static_cast<size_t>(latin.size()));
  return true;
}
