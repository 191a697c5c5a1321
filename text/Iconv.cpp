#include "Iconv.h"

#include <array>
#include <cerrno>
#include <stdexcept>

Iconv::Iconv(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
  if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("the system cannot convert from ") + from + " to " + to);
  }
}

Iconv::~Iconv() {
  iconv_close(descriptor_);
}

Iconv::Result Iconv::Convert(std::string_view input) {
  iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
  Result result;
  // iconv takes a non-const input pointer but never writes through it.
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  std::array<char, 256> buffer;
  // Converts into the buffer piece by piece; the last round (no input) ends any shift state.
  bool flushed = false;
  while (!flushed) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const bool flushing = inLeft == 0;
    const std::size_t done = flushing ? iconv(descriptor_, nullptr, nullptr, &out, &outLeft)
                                      : iconv(descriptor_, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    result.text.append(buffer.data(), buffer.size() - outLeft);
    if (done != static_cast<std::size_t>(-1)) {
      flushed = flushing;
    } else if (error != E2BIG) {
      result.text.clear();
      result.outcome = error == EINVAL ? Outcome::Incomplete : Outcome::Invalid;
      return result;
    }
  }
  result.outcome = Outcome::Converted;
  return result;
}
