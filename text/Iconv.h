#pragma once

#include <iconv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One conversion between two character sets by the C library's iconv. Every encoding the engine
// reads or writes goes through it, so no code page is kept by hand. The encodings used here are
// stateless, so each call starts from the initial state. An object is used by one thread at a
// time.
class Iconv {
 public:
  // Throws std::runtime_error when the system has no such conversion.
  Iconv(const char* to, const char* from);
  ~Iconv();
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  enum class Outcome { Converted, Incomplete, Invalid };
  struct Result {
    Outcome outcome = Outcome::Invalid;
    std::string text;  // the whole input converted, when Converted
  };

  // Converts input as a whole: Incomplete when it ends inside a character, Invalid when it holds a
  // sequence the source character set does not have or the target cannot write.
  Result Convert(std::string_view input);

 private:
  iconv_t descriptor_;
};
