#pragma once

#include <QString>
#include <string>

// The two conversions between the program's Windows-1252 texts and Qt's strings. Characters
// with no Windows-1252 form become "?".
QString TextToQString(const std::string& windows1252);
std::string QStringToText(const QString& text);
