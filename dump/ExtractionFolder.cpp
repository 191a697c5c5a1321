#include "ExtractionFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "IoError.h"
#include "TextEncoding.h"

namespace {

// An extension longer than this is taken as part of the name when a name must be shortened.
constexpr std::size_t kMaxKeptExtension = 32;

bool IsUnsafeByte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\';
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
    if (IsUnsafeByte(static_cast<unsigned char>(c))) {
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

ExtractionFolder::ExtractionFolder(const std::string& path) : path_(path) {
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

std::string ExtractionFolder::ClaimName(const std::string& subfolder,
                                        const std::string& cleanName) {
  for (int copy = 1;; ++copy) {
    std::string candidate = NumberedName(cleanName, copy);
    if (written_.emplace(subfolder, candidate).second) {
      return candidate;
    }
  }
}

std::string ExtractionFolder::Save(const std::string& subfolder, std::string_view entryName,
                                   const MemoryStream& stream) {
  const int folder = FolderDescriptor(subfolder);
  const std::string name = ClaimName(subfolder, CleanEntryName(entryName));
  const std::string relative = JoinRelative(subfolder, name);
  WriteReplacing(folder, name, path_ + "/" + relative, stream);
  return relative;
}

void ExtractionFolder::WriteReplacing(int folder, const std::string& name,
                                      const std::string& shownPath, const MemoryStream& stream) {
  // O_EXCL with O_NOFOLLOW never opens what already stands at the name, a symbolic link
  // included: whatever is there (a file of an earlier run, a link) is removed first, and only
  // the link itself goes, never what it points to. A folder in the way cannot be removed this
  // way and makes the save fail. Something that reappears in between is not written through
  // either; after a few attempts the save fails.
  constexpr int kAttempts = 3;
  int file = -1;
  for (int attempt = 1; file < 0; ++attempt) {
    file =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) {
      break;
    }
    if (errno != EEXIST || attempt == kAttempts) {
      throw IoError("Cannot create file", errno, shownPath);
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      throw IoError("Cannot create file", errno, shownPath);
    }
  }
  // A file that cannot be written whole is removed, so no truncated file is left behind.
  try {
    stream.WriteTo(file, shownPath);
  } catch (...) {
    ::close(file);
    ::unlinkat(folder, name.c_str(), 0);
    throw;
  }
  if (::close(file) != 0) {
    const int error = errno;
    ::unlinkat(folder, name.c_str(), 0);
    throw IoError("Cannot write file", error, shownPath);
  }
}
