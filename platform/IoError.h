#pragma once

#include <stdexcept>
#include <string>

// A failure to open, seek, read or write a file. Carries the operating system's error number
// and the path involved, so a front end can show a complete message.
class IoError : public std::runtime_error {
 public:
  IoError(const std::string& message, int errorNumber, std::string path);

  int ErrorNumber() const { return errorNumber_; }
  const std::string& Path() const { return path_; }

 private:
  int errorNumber_;
  std::string path_;
};
