#include "ExtractionFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <string_view>

#include "FileReplacement.h"
#include "IoError.h"
#include "TextEncoding.h"

namespace {

// An extension longer than this is taken as part of the name when a name must be shortened.
constexpr std::size_t kMaxKeptExtension = 32;

bool IsUnsafeByte(char byte) {
  return IsControlCharacter(byte) || byte == '/' || byte == '\\';
}

// The same test for a byte of UTF-8 text: only its single-byte characters can be separators or
// C0 and DEL controls (its C1 controls are two bytes long, see IsC1Control).
bool IsUnsafeUtf8Byte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F || byte == '/' || byte == '\\';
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

// A C1 control character in UTF-8: U+0080 to U+009F, the bytes C2 80 to C2 9F.
bool IsC1Control(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
         static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

// The cleaning both kinds of names share, once the name is UTF-8: a dot or an empty name is
// no name, leading dots hide or climb, and the name must fit.
std::string FinishCleanName(std::string name) {
  if (name.empty() || name == "." || name == "..") {
    return "_";
  }
  for (std::size_t i = 0; i < name.size() && name[i] == '.'; ++i) {
    name[i] = '_';
  }
  if (name.size() <= MaxFileNameBytes) {
    return name;
  }
  const auto [stem, extension] = SplitExtension(name);
  return FitName(stem, "", extension);
}

// The characters Windows refuses in a name; exFAT, vfat and NTFS volumes refuse them too.
constexpr std::string_view kWindowsRefused = "<>:\"/\\|?*";

// The names folder holds, as its own listing spells them; empty when it cannot be listed.
std::unordered_set<std::string> ListFolder(int folder) {
  std::unordered_set<std::string> names;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    return names;
  }
  DIR* directory = ::fdopendir(listing);
  if (directory == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* item = ::readdir(directory)) {
    names.emplace(item->d_name);
  }
  ::closedir(directory);
  return names;
}

}  // namespace

std::string WindowsSafeName(std::string name) {
  for (char& c : name) {
    if (kWindowsRefused.find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  for (auto c = name.rbegin(); c != name.rend() && (*c == '.' || *c == ' '); ++c) {
    *c = '_';
  }
  return name;
}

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

std::string CleanVolumeName(std::string_view utf8Name) {
  std::string name;
  for (std::size_t i = 0; i < utf8Name.size(); ++i) {
    if (IsC1Control(utf8Name, i)) {
      name += '_';
      ++i;
    } else {
      const char c = utf8Name[i];
      name += IsUnsafeUtf8Byte(c) ? '_' : c;
    }
  }
  return FinishCleanName(std::move(name));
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
  const bool created = ::mkdirat(folder_, name.c_str(), 0777) == 0;
  if (!created && errno != EEXIST) {
    return false;
  }
  const int descriptor =
      ::openat(folder_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  subfolders_.emplace(name, descriptor);
  names_[name].createdByRun = created;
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
  FolderNames& names = names_[subfolder];
  // Each clean name keeps where its numbering got to, so a thousand copies of one name cost a
  // thousand claims, not a million probes.
  int& next = names.nextCopy[cleanName];
  for (;;) {
    next = std::max(next, 1);
    std::string candidate = NumberedName(cleanName, next++);
    if (!names.taken.insert(candidate).second) {
      continue;  // taken by an earlier entry of this run
    }
    if (IsDump(folder, candidate, path_ + "/" + JoinRelative(subfolder, candidate))) {
      sidesteppedDump = true;  // stays claimed, so no later entry lands on the dump either
      continue;
    }
    return candidate;
  }
}

bool ExtractionFolder::StoredBeforeRun(const std::string& subfolder, const std::string& name) {
  FolderNames& names = names_[subfolder];
  if (names.createdByRun) {
    return false;
  }
  // Read once: what the run stores later is in `taken`, never asked about again.
  if (!names.listing) {
    names.listing = ListFolder(FolderDescriptor(subfolder));
  }
  return names.listing->contains(name);
}

namespace {

FileFiller WholeStream(const MemoryStream& stream) {
  return [&stream](const BlockWriter& write) { write(stream.Bytes()); };
}

}  // namespace

SavedFile ExtractionFolder::Save(const std::string& subfolder, std::string_view entryName,
                                 const MemoryStream& stream) {
  return Save(subfolder, entryName, WholeStream(stream));
}

SavedFile ExtractionFolder::SaveNamed(const std::string& folder, std::string_view utf8Name,
                                      const MemoryStream& stream) {
  return SaveNamed(folder, utf8Name, WholeStream(stream));
}

SavedFile ExtractionFolder::Save(const std::string& subfolder, std::string_view entryName,
                                 const FileFiller& fill) {
  return SaveClean(subfolder, CleanEntryName(entryName), fill);
}

SavedFile ExtractionFolder::SaveNamed(const std::string& folder, std::string_view utf8Name,
                                      const FileFiller& fill) {
  return SaveClean(folder, CleanVolumeName(utf8Name), fill);
}

SavedFile ExtractionFolder::SaveClean(const std::string& subfolder, const std::string& cleanName,
                                      const FileFiller& fill) {
  const int folder = FolderDescriptor(subfolder);
  UnfinishedFile file(folder, path_ + "/" + JoinRelative(subfolder, cleanName));
  file.Write(fill);
  SavedFile saved;
  std::string base = cleanName;
  for (;;) {
    const std::string name = ClaimName(subfolder, base, saved.sidesteppedDump);
    saved.path = JoinRelative(subfolder, name);
    int error = file.TakeFreeName(name);
    if (error == EEXIST && StoredBeforeRun(subfolder, name)) {
      file.TakeName(name, path_ + "/" + saved.path);  // a file left by an earlier run
      error = 0;
    }
    if (error == 0) {
      return saved;
    }
    if (error == EEXIST) {
      continue;  // the target holds another spelling of it, written by this run or before
    }
    std::string safe = WindowsSafeName(base);
    if (safe == base) {
      saved.refusedError = error;  // the unfinished file goes with `file`
      return saved;
    }
    base = std::move(safe);
  }
}

std::string ExtractionFolder::OpenNamedFolder(const std::string& parent,
                                              std::string_view utf8Name) {
  const int parentFolder = FolderDescriptor(parent);
  std::string base = CleanVolumeName(utf8Name);
  for (;;) {
    bool sidesteppedDump = false;  // a folder is never the dump: mkdirat fails on it
    const std::string name = ClaimName(parent, base, sidesteppedDump);
    const std::string relative = JoinRelative(parent, name);
    const std::string shownPath = path_ + "/" + relative;
    const bool created = ::mkdirat(parentFolder, name.c_str(), 0777) == 0;
    if (!created && errno == EEXIST && !StoredBeforeRun(parent, name)) {
      continue;  // another spelling of a name the target holds: never merged into
    }
    if (!created && errno != EEXIST) {
      const int error = errno;
      std::string safe = WindowsSafeName(base);
      if (safe == base) {
        throw IoError("Cannot create folder", error, shownPath);
      }
      base = std::move(safe);
      continue;
    }
    // O_NOFOLLOW: a link standing where the folder goes is never entered.
    const int descriptor =
        ::openat(parentFolder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
      throw IoError("Cannot create folder", errno == ELOOP ? ENOTDIR : errno, shownPath);
    }
    subfolders_.emplace(relative, descriptor);
    names_[relative].createdByRun = created;
    return relative;
  }
}

void ExtractionFolder::CloseFolder(const std::string& folder) {
  const auto found = subfolders_.find(folder);
  if (found != subfolders_.end()) {
    ::close(found->second);
    subfolders_.erase(found);
    names_.erase(folder);  // its names are claimed in its parent, and nothing more goes in
  }
}

int ExtractionFolder::SetModificationTime(const std::string& relativePath,
                                          std::int64_t unixSeconds) {
  const std::size_t slash = relativePath.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : relativePath.substr(0, slash);
  const std::string name = relativePath.substr(slash == std::string::npos ? 0 : slash + 1);
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(unixSeconds), 0}};
  return ::utimensat(FolderDescriptor(parent), name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0
             ? 0
             : errno;
}

SavedFile ExtractionFolder::SaveAs(const std::string& fileName, const MemoryStream& stream) {
  return SaveAs(fileName, WholeStream(stream));
}

SavedFile ExtractionFolder::SaveAs(const std::string& fileName, const FileFiller& fill) {
  SavedFile saved{fileName};
  if (IsDump(folder_, fileName, path_ + "/" + fileName)) {
    // Replacing was agreed for a file, not for the dump being read: a free name instead.
    saved.sidesteppedDump = true;
    int copy = 2;
    do {
      saved.path = NumberedName(fileName, copy++);
    } while (IdentityAt(folder_, saved.path, path_ + "/" + saved.path).has_value());
  }
  WriteOutputFileAt(folder_, saved.path, fill, path_ + "/" + saved.path);
  return saved;
}
