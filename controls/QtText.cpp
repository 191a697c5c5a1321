/*
 * Converts between the program's Windows-1252 byte strings and Qt strings by way of UTF-8.
 */
#include "QtText.h"

#include "TextEncoding.h"

QString TextToQString(const std::string& windows1252) {
  return QString::fromStdString(Windows1252ToUtf8(windows1252));
}

std::string QStringToText(const QString& text) {
  return Utf8ToWindows1252(text.toStdString());
}
