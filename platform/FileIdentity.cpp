/*
 * Reduces a file's status to its device and inode pair, reached from an open descriptor, from a
 * path with links followed, or from a name in an open folder with links not followed. The path
 * form turns every failure into nothing, while the descriptor form always throws.
 */
#include "FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

#include "IoError.h"

namespace {

FileIdentity IdentityOfStatus(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

FileIdentity IdentityOf(int fileDescriptor, const std::string& path) {
  struct stat status {};
  if (::fstat(fileDescriptor, &status) != 0) {
    throw IoError("Cannot get the status of file", errno, path);
  }
  return IdentityOfStatus(status);
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return IdentityOfStatus(status);
}

std::optional<FileIdentity> IdentityAt(int folder, const std::string& name,
                                       const std::string& shownPath) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    // Only a free name gives nothing; any other failure throws, so an unreachable name is never
    // taken for a free one.
    if (errno == ENOENT) {
      return std::nullopt;
    }
    throw IoError("Cannot get the status of file", errno, shownPath);
  }
  return IdentityOfStatus(status);
}
