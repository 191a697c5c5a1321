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
#include <optional>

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

// The mode of the regular file standing at name, if one does.
std::optional<mode_t> RegularFileMode(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(status.st_mode)) {
    return status.st_mode & 07777;
  }
  return std::nullopt;
}

// rename without replacing. Where the folder's file system cannot say so in one step (a FUSE
// file system answers EINVAL to the flag), it is asked first whether the name is free.
int RenameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
  struct stat status {};
  if (::fstatat(folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return EEXIST;
  }
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

// What WriteOutputFileAt does with what stands at a name.
enum class OutputTarget { Replace, WriteInto, Refuse };

struct OutputKind {
  mode_t type;
  OutputTarget target;
  const char* refusal;
};

constexpr OutputKind kOutputKinds[] = {
    {S_IFREG, OutputTarget::Replace, nullptr},
    {S_IFIFO, OutputTarget::WriteInto, nullptr},
    {S_IFCHR, OutputTarget::WriteInto, nullptr},
    {S_IFDIR, OutputTarget::Refuse, "Cannot write a file over the folder"},
    {S_IFBLK, OutputTarget::Refuse, "Cannot write a file over the block device"},
    {S_IFSOCK, OutputTarget::Refuse, "Cannot write a file over the socket"},
};

const OutputKind& KindOf(mode_t mode) {
  for (const OutputKind& kind : kOutputKinds) {
    if ((mode & S_IFMT) == kind.type) {
      return kind;
    }
  }
  return kOutputKinds[0];
}

// Writes into the pipe or character device at name. Opened without creating or truncating, and
// checked once open, so a regular file put there meanwhile is left as it was.
void WriteInto(int folder, const std::string& name, const FileFiller& fill,
               const std::string& shownPath) {
  const int file = ::openat(folder, name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    throw IoError("Cannot open file", errno, shownPath);
  }
  try {
    struct stat status {};
    if (::fstat(file, &status) != 0 || KindOf(status.st_mode).target != OutputTarget::WriteInto) {
      throw IoError("Cannot write file, no longer a pipe or a device:", 0, shownPath);
    }
    fill([file, &shownPath](std::span<const std::uint8_t> block) {
      WriteAll(file, block, shownPath);
    });
  } catch (...) {
    ::close(file);
    throw;
  }
  if (::close(file) != 0) {
    throw IoError("Cannot write file", errno, shownPath);
  }
}

}  // namespace

UnfinishedFile::UnfinishedFile(int folder, const std::string& shownPath)
    : folder_(folder), shownPath_(shownPath) {
  file_ = CreateTemporary(folder, name_, shownPath);
}

UnfinishedFile::~UnfinishedFile() {
  if (file_ >= 0) {
    ::close(file_);
  }
  if (!named_) {
    ::unlinkat(folder_, name_.c_str(), 0);
    Forget();
  }
}

void UnfinishedFile::Write(const FileFiller& fill) {
  const int file = file_;
  fill([file, this](std::span<const std::uint8_t> block) { WriteAll(file, block, shownPath_); });
  file_ = -1;
  if (::close(file) != 0) {
    throw IoError("Cannot write file", errno, shownPath_);
  }
}

int UnfinishedFile::TakeFreeName(const std::string& name) {
  const int error = RenameWithoutReplacing(folder_, name_, name);
  if (error == 0) {
    named_ = true;
    Forget();
  }
  return error;
}

void UnfinishedFile::TakeName(const std::string& name, const std::string& shownPath) {
  // The replacement takes the permission bits of the file it replaces; should that fail, the
  // file is not replaced, so a private file never becomes readable by others.
  if (const auto mode = RegularFileMode(folder_, name)) {
    if (::fchmodat(folder_, name_.c_str(), *mode, 0) != 0) {
      throw IoError("Cannot keep the permissions of file", errno, shownPath);
    }
  }
  if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) {
    throw IoError("Cannot create file", errno, shownPath);
  }
  named_ = true;
  Forget();
}

void ReplaceFileAt(int folder, const std::string& name, std::span<const std::uint8_t> bytes,
                   const std::string& shownPath) {
  ReplaceFileAt(
      folder, name, [bytes](const BlockWriter& write) { write(bytes); }, shownPath);
}

void ReplaceFileAt(int folder, const std::string& name, const FileFiller& fill,
                   const std::string& shownPath) {
  UnfinishedFile file(folder, shownPath);
  file.Write(fill);
  file.TakeName(name, shownPath);
}

void WriteOutputFileAt(int folder, const std::string& name, const FileFiller& fill,
                       const std::string& shownPath) {
  struct stat status {};
  if (name.empty()) {
    throw IoError("Cannot create file", EISDIR, shownPath);
  }
  if (::fstatat(folder, name.c_str(), &status, 0) != 0) {
    ReplaceFileAt(folder, name, fill, shownPath);  // nothing there, or a link to nothing
    return;
  }
  const OutputKind& kind = KindOf(status.st_mode);
  switch (kind.target) {
    case OutputTarget::Replace:
      ReplaceFileAt(folder, name, fill, shownPath);
      return;
    case OutputTarget::WriteInto:
      WriteInto(folder, name, fill, shownPath);
      return;
    case OutputTarget::Refuse:
      throw IoError(kind.refusal, 0, shownPath);
  }
}

void ReplaceFile(const std::string& path, const FileFiller& fill) {
  const std::filesystem::path target(path);
  const std::string folderPath = target.has_parent_path() ? target.parent_path().string() : ".";
  const std::string name = target.filename().string();
  // Only a place to create the file in: a folder the user may write to but not list will do.
  const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    throw IoError("Cannot create file", errno, path);
  }
  try {
    WriteOutputFileAt(folder, name, fill, path);
  } catch (...) {
    ::close(folder);
    throw;
  }
  ::close(folder);
}

void ReplaceFile(const std::string& path, const FileFiller& fill, const FileCheck& check) {
  const std::filesystem::path target(path);
  const std::string folderPath = target.has_parent_path() ? target.parent_path().string() : ".";
  const std::string name = target.filename().string();
  const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    throw IoError("Cannot create file", errno, path);
  }
  try {
    // A checked file is read back before it is named, so it can only be a regular file: a
    // pipe or a device standing at path is refused as a folder is.
    struct stat status {};
    if (name.empty()) {
      throw IoError("Cannot create file", EISDIR, path);
    }
    if (::fstatat(folder, name.c_str(), &status, 0) == 0 && !S_ISREG(status.st_mode)) {
      const OutputKind& kind = KindOf(status.st_mode);
      throw IoError(kind.refusal != nullptr ? kind.refusal : "Cannot write a checked file into", 0,
                    path);
    }
    UnfinishedFile file(folder, path);
    file.Write(fill);
    check(folderPath + "/" + file.TemporaryName());
    file.TakeName(name, path);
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
