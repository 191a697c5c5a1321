/*
 * Builds the exception text from the message, the quoted path and the system's wording for the
 * error number; a path or number that is empty or 0 adds nothing.
 */
#include "IoError.h"

#include <cstring>
#include <utility>

namespace {

std::string ComposeMessage(const std::string& message, int errorNumber, const std::string& path) {
  std::string text = message;
  if (!path.empty()) {
    text += " \"" + path + "\"";
  }
  if (errorNumber != 0) {
    text += ": ";
    text += std::strerror(errorNumber);
  }
  return text;
}

}  // namespace

IoError::IoError(const std::string& message, int errorNumber, std::string path)
    : std::runtime_error(ComposeMessage(message, errorNumber, path)),
      errorNumber_(errorNumber),
      path_(std::move(path)) {}
