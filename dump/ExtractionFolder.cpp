#include "ExtractionFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "FileReplacement.h"
#include "IoError.h"
#include "TextEncoding.h"

namespace {

// An extension longer than this is taken as part of the name when a name must be shortened.
constexpr std::size_t kMaxKeptExtension = 32;

bool IsUnsafeByte(char byte) {
  return IsControlCharacter(byte) || byte == '/' || byte == '\\';
}

bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Splits "stem.ext" at its last dot; a dot at the start, or an over-long extension, does not count.
std::pair<std::string, std::string> SplitExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > kMaxKeptExtension) {
    return {name, ""};
  }
  return {name.substr(0, dot), name.substr(dot)};
}

// stem + middle + extension, the stem shortened at a UTF-8 character boundary to fit.
std::string FitName(std::string stem, const std::string& middle, const std::string& extension) {
  const std::size_t room = MaxFileNameBytes - middle.size() - extension.size();
  if (stem.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && IsUtf8Continuation(stem[cut])) {
      --cut;
    }
    stem.resize(cut);
  }
  if (stem.empty()) {
    stem.push_back('_');
  }
  stem += middle;
  stem += extension;
  return stem;
}

std::string JoinRelative(const std::string& subfolder, const std::string& name) {
  return subfolder.empty() ? name : subfolder + "/" + name;
}

}  // namespace

std::string CleanEntryName(std::string_view windows1252Name) {
  std::string name(windows1252Name);
  for (char& c : name) {
    if (IsUnsafeByte(c)) {
      c = '_';
    }
  }
  if (name.empty() || name == "." || name == "..") {
    return "_";
  }
  for (std::size_t i = 0; i < name.size() && name[i] == '.'; ++i) {
    name[i] = '_';
  }
  const std::string utf8 = Windows1252ToUtf8(name);
  if (utf8.size() <= MaxFileNameBytes) {
    return utf8;
  }
  const auto [stem, extension] = SplitExtension(utf8);
  return FitName(stem, "", extension);
}

std::string NumberedName(const std::string& cleanName, int copy) {
  if (copy <= 1) {
    return cleanName;
  }
  const auto [stem, extension] = SplitExtension(cleanName);
  return FitName(stem, " (" + std::to_string(copy) + ")", extension);
}

ExtractionFolder::ExtractionFolder(const std::string& path, std::optional<FileIdentity> dump)
    : path_(path), dump_(dump) {
  folder_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    throw IoError("Cannot open folder", errno, path);
  }
}

ExtractionFolder::~ExtractionFolder() {
  for (const auto& [name, descriptor] : subfolders_) {
    ::close(descriptor);
  }
  ::close(folder_);
}

bool ExtractionFolder::OpenSubfolder(const std::string& name) {
  if (subfolders_.contains(name)) {
    return true;
  }
  if (::mkdirat(folder_, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return false;
  }
  const int descriptor =
      ::openat(folder_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  subfolders_.emplace(name, descriptor);
  return true;
}

int ExtractionFolder::FolderDescriptor(const std::string& subfolder) const {
  if (subfolder.empty()) {
    return folder_;
  }
  const auto found = subfolders_.find(subfolder);
  if (found == subfolders_.end()) {
    throw IoError("Folder not opened for extraction", ENOENT, path_ + "/" + subfolder);
  }
  return found->second;
}

bool ExtractionFolder::IsDump(int folder, const std::string& name,
                              const std::string& shownPath) const {
  return dump_ && IdentityAt(folder, name, shownPath) == dump_;
}

std::string ExtractionFolder::ClaimName(const std::string& subfolder, const std::string& cleanName,
                                        bool& sidesteppedDump) {
  const int folder = FolderDescriptor(subfolder);
  for (int copy = 1;; ++copy) {
    std::string candidate = NumberedName(cleanName, copy);
    if (!written_.emplace(subfolder, candidate).second) {
      continue;  // taken by an earlier entry of this run
    }
    if (IsDump(folder, candidate, path_ + "/" + JoinRelative(subfolder, candidate))) {
      sidesteppedDump = true;  // stays claimed, so no later entry lands on the dump either
      continue;
    }
    return candidate;
  }
}

SavedFile ExtractionFolder::Save(const std::string& subfolder, std::string_view entryName,
                                 const MemoryStream& stream) {
  const int folder = FolderDescriptor(subfolder);
  SavedFile saved;
  const std::string name = ClaimName(subfolder, CleanEntryName(entryName), saved.sidesteppedDump);
  saved.path = JoinRelative(subfolder, name);
  ReplaceFileAt(folder, name, stream.Bytes(), path_ + "/" + saved.path);
  return saved;
}

SavedFile ExtractionFolder::SaveAs(const std::string& fileName, const MemoryStream& stream) {
  SavedFile saved{fileName};
  if (IsDump(folder_, fileName, path_ + "/" + fileName)) {
    // Replacing was agreed for a file, not for the dump being read: a free name instead.
    saved.sidesteppedDump = true;
    int copy = 2;
    do {
      saved.path = NumberedName(fileName, copy++);
    } while (IdentityAt(folder_, saved.path, path_ + "/" + saved.path).has_value());
  }
  ReplaceFileAt(folder_, saved.path, stream.Bytes(), path_ + "/" + saved.path);
  return saved;
}
