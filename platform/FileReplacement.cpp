#include "FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "IoError.h"

namespace {

// The temporary file being written, as a signal handler reads it: the folder and the name are
// filled in before `pending` is set and stay until it is cleared again.
int pendingFolder = -1;
char pendingName[64] = {};
volatile std::sig_atomic_t pending = 0;

void Remember(int folder, const std::string& name) {
  pendingFolder = folder;
  std::strncpy(pendingName, name.c_str(), sizeof pendingName - 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pending = 1;
}

void Forget() {
  pending = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// A hidden name of this process alone, never an extracted file's name (those never start with a
// dot). It is remembered before the file is created, so a signal in between finds at most a name
// that does not exist yet, or a leftover of an earlier process that had the same id.
int CreateTemporary(int folder, std::string& name, const std::string& shownPath) {
  static unsigned counter = 0;
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = ".md4-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
    Remember(folder, name);
    const int file =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) {
      return file;
    }
    const int error = errno;
    Forget();
    if (error != EEXIST) {
      throw IoError("Cannot create file", error, shownPath);
    }
  }
  throw IoError("Cannot create file", EEXIST, shownPath);
}

// Files are written in pieces of this size. One write of megabytes lets the kernel fill the page
// cache with large folios, whose allocation after other work can cost compaction: extracting a
// hundred megabytes that way took twice as long as in pieces.
constexpr std::size_t WritePieceSize = 64 * 1024;

void WriteAll(int file, std::span<const std::uint8_t> bytes, const std::string& shownPath) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t piece = std::min(bytes.size() - written, WritePieceSize);
    const ssize_t result = ::write(file, bytes.data() + written, piece);
    if (result < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw IoError("Cannot write file", errno, shownPath);
    }
    written += static_cast<std::size_t>(result);
  }
}

void Discard(int folder, const std::string& name) {
  ::unlinkat(folder, name.c_str(), 0);
  Forget();
}

}  // namespace

void ReplaceFileAt(int folder, const std::string& name, std::span<const std::uint8_t> bytes,
                   const std::string& shownPath) {
  ReplaceFileAt(
      folder, name, [bytes](const BlockWriter& write) { write(bytes); }, shownPath);
}

namespace {

// Writes the file under a temporary name in folder (folderPath reaches it for check), checks it
// when there is a check, then gives it its name.
void ReplaceCheckedFileAt(int folder, const std::string& folderPath, const std::string& name,
                          const FileFiller& fill, const FileCheck& check,
                          const std::string& shownPath) {
  std::string temporary;
  const int file = CreateTemporary(folder, temporary, shownPath);
  try {
    fill([file, &shownPath](std::span<const std::uint8_t> block) {
      WriteAll(file, block, shownPath);
    });
  } catch (...) {
    ::close(file);
    Discard(folder, temporary);
    throw;
  }
  if (::close(file) != 0) {
    const int error = errno;
    Discard(folder, temporary);
    throw IoError("Cannot write file", error, shownPath);
  }
  if (check) {
    try {
      check(folderPath + "/" + temporary);
    } catch (...) {
      Discard(folder, temporary);
      throw;
    }
  }
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    const int error = errno;
    Discard(folder, temporary);
    throw IoError("Cannot create file", error, shownPath);
  }
  Forget();
}

}  // namespace

void ReplaceFileAt(int folder, const std::string& name, const FileFiller& fill,
                   const std::string& shownPath) {
  ReplaceCheckedFileAt(folder, {}, name, fill, {}, shownPath);
}

void ReplaceFile(const std::string& path, const FileFiller& fill) {
  ReplaceFile(path, fill, {});
}

void ReplaceFile(const std::string& path, const FileFiller& fill, const FileCheck& check) {
  const std::filesystem::path target(path);
  const std::string folderPath = target.has_parent_path() ? target.parent_path().string() : ".";
  const std::string name = target.filename().string();
  // Only a place to create the file in: a folder the user may write to but not list will do.
  const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    throw IoError("Cannot create file", errno, path);
  }
  try {
    struct stat status {};
    if (name.empty() || (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(status.st_mode))) {
      throw IoError("Cannot create file", EISDIR, path);
    }
    ReplaceCheckedFileAt(folder, folderPath, name, fill, check, path);
  } catch (...) {
    ::close(folder);
    throw;
  }
  ::close(folder);
}

bool RemoveUnfinishedFile() {
  if (pending == 0) {
    return false;
  }
  ::unlinkat(pendingFolder, pendingName, 0);
  pending = 0;
  return true;
}
