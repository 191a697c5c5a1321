/*
 * A stream buffer that collects output in a 64 KiB buffer and writes it to the file descriptor
 * with write(). It keeps the errno of the first failed write. overflow and sync both go through
 * Flush, which stops writing once an error is kept and empties the buffer regardless, so later
 * output is dropped. FinishStandardOutput flushes at the end and turns a kept error into the exit
 * status.
 */
#include "StandardOutput.h"

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

StandardOutput::StandardOutput(int fileDescriptor)
    : file_(fileDescriptor), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
  setp(buffer_.get(), buffer_.get() + kBufferSize);
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!Flush()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int StandardOutput::sync() {
  return Flush() ? 0 : -1;
}

bool StandardOutput::Flush() {
  const char* data = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  while (left > 0 && error_ == 0) {
    // A short write advances data and loops; EINTR retries without keeping an error.
    const ssize_t written = ::write(file_, data, left);
    if (written < 0) {
      if (errno != EINTR) {
        error_ = errno;
      }
      continue;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // The buffer is reset even after a failure, discarding the bytes that were not written.
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return error_ == 0;
}

int FinishStandardOutput(std::ostream& out, const StandardOutput& buffer, std::ostream& err,
                         int status, int failureStatus) {
  out.flush();
  if (buffer.ErrorNumber() == 0) {
    return status;
  }
  if (buffer.ErrorNumber() == EPIPE) {
    // 128 + SIGPIPE, as a shell reports a process ended by that signal.
    return 128 + SIGPIPE;
  }
  err << "md4fw: cannot write standard output: " << std::strerror(buffer.ErrorNumber()) << '\n';
  return failureStatus;
}
