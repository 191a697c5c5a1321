#pragma once

#include <iosfwd>
#include <memory>
#include <streambuf>

// md4fw's standard output: a stream buffer over the file descriptor that keeps the first write
// error, so that a full disk or a closed pipe ends the program as it should instead of being
// lost in a stream's state. After an error nothing more is written.
class StandardOutput : public std::streambuf {
 public:
  explicit StandardOutput(int fileDescriptor);
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // The errno of the first failed write; 0 while every write succeeded.
  int ErrorNumber() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Flush();

  int file_;
  std::unique_ptr<char[]> buffer_;  // kBufferSize bytes, not zero-filled
  int error_ = 0;
};

// The exit status of md4fw once its run has ended with status: standard output is flushed; a
// write error is reported on err as "md4fw: cannot write standard output: <reason>" and makes
// it failureStatus. A closed pipe (md4fw list DUMP | head) is no error worth a word: it ends md4fw
// quietly with 141, the status SIGPIPE gives, as Unix tools end.
int FinishStandardOutput(std::ostream& out, const StandardOutput& buffer, std::ostream& err,
                         int status, int failureStatus = 1);
