/*
 * Turns a TextChoice into its one-line setting and back, using an "encoding:" or "table:" prefix.
 * CharTable writes as an empty string. Any text that does not name a known encoding or a non-empty
 * table path reads back as CharTable.
 */
#include "TextChoice.h"

namespace {

constexpr std::string_view EncodingPrefix = "encoding:";
constexpr std::string_view TablePrefix = "table:";

}  // namespace

std::string SettingTextOf(const TextChoice& choice) {
  switch (choice.kind) {
    case TextChoice::Kind::Encoding:
      // The stored name is the encoding's name from InfoOf, which EncodingNamed must accept when
      // the setting is read back.
      return std::string(EncodingPrefix) + std::string(InfoOf(choice.encoding).name);
    case TextChoice::Kind::Table:
      return std::string(TablePrefix) + choice.tablePath;
    case TextChoice::Kind::CharTable:
      break;
  }
  return {};
}

TextChoice ChoiceOfSetting(std::string_view text) {
  if (text.starts_with(EncodingPrefix)) {
    if (const auto encoding = EncodingNamed(text.substr(EncodingPrefix.size()))) {
      return TextChoice::OfEncoding(*encoding);
    }
  } else if (text.starts_with(TablePrefix) && text.size() > TablePrefix.size()) {
    return TextChoice::OfTable(std::string(text.substr(TablePrefix.size())));
  }
  return {};
}
