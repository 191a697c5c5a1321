#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What makes two names the same file: the device that holds it and its inode number.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; path only names it in errors. Throws IoError.
FileIdentity IdentityOf(int fileDescriptor, const std::string& path);

// The identity of the file path names, symbolic links followed; nothing when nothing stands
// there or it cannot be reached.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// The identity of what stands at name inside folder (a symbolic link is not followed: the link
// itself is what stands there), or nothing when the name is free. Throws IoError for any other
// failure; shownPath names it there.
std::optional<FileIdentity> IdentityAt(int folder, const std::string& name,
                                       const std::string& shownPath);
