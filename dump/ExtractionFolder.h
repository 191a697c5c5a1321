#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "FileIdentity.h"
#include "FileReplacement.h"
#include "MemoryStream.h"

// The longest file name, in bytes, that the file systems we write to accept.
inline constexpr std::size_t MaxFileNameBytes = 255;

// Turns a name read from a dump (Windows-1252 bytes) into one safe file-name component in UTF-8:
// separators ('/' and '\') and every byte whose character is a control character (C0, DEL, C1;
// see IsControlCharacter) become '_'; "." and ".."
// become "_"; every leading dot becomes '_' (no hidden files, no climbing); an empty name becomes
// "_". A name longer than MaxFileNameBytes in UTF-8 is shortened at a character boundary,
// keeping its extension.
std::string CleanEntryName(std::string_view windows1252Name);

// The same for a name read from a volume's own directory, which is UTF-8 already; C1 control
// characters (U+0080 to U+009F) become '_' as well.
std::string CleanVolumeName(std::string_view utf8Name);

// The cleaned name with a run's duplicate suffix: copy 1 is the name itself, copy n (n >= 2)
// is "stem (n).ext"; the result still fits MaxFileNameBytes.
std::string NumberedName(const std::string& cleanName, int copy);

// The name with every character Windows refuses in a name (<>:"/\|?*) and its trailing dots and
// spaces turned to '_': the second try for a name the target refuses.
std::string WindowsSafeName(std::string name);

// Where a save put the stream.
struct SavedFile {
  std::string path;  // relative to the chosen folder, UTF-8
  // The name the file would have had is the dump being read; the file took the next free
  // numbered name instead and the dump was left alone.
  bool sidesteppedDump = false;
  // Nonzero when nothing was written: the target refused the name, and its WindowsSafeName too,
  // with this error. path is then where the file would have gone.
  int refusedError = 0;
};

// The folder the user chose for an extraction. Every file and folder of the run is created
// relative to it, one component at a time, and no symbolic link is ever followed: a link that
// stands where a file goes is replaced by the file, a link that stands where a folder goes
// makes that folder unusable. A file left by an earlier run is replaced, and a file appears
// under its name only once it is written whole (see ReplaceFileAt), so a failure or a signal
// never leaves a partly written file behind.
// Within one run, no file or folder replaces or merges with another: the later one gets the
// NumberedName of the next copy number free in that folder. What is free is the target's own
// answer (an exclusive create or a rename that never replaces), so a target that folds case or
// normalises names, where "Docs" and "DOCS" are one name, keeps both too. When the target says a
// name is taken by something this run did not write, the folder's listing tells whether it is
// stored under that very spelling: then it was there before the run, and a file is replaced and
// a folder used, as on any target; otherwise it is another spelling and the name is numbered.
// A name the target refuses (such as "a:b.txt" on exFAT) is tried again as its WindowsSafeName;
// when that is refused too, the file is skipped and the run goes on.
// The dump being read is never replaced: a file whose name is the dump (the same file, by any
// name) takes the next numbered name instead.
class ExtractionFolder {
 public:
  // Opens the chosen folder (it must exist; the path itself is the user's and may go through
  // links). dump is the file being read, if any. Throws IoError.
  explicit ExtractionFolder(const std::string& path,
                            std::optional<FileIdentity> dump = std::nullopt);
  ~ExtractionFolder();
  ExtractionFolder(const ExtractionFolder&) = delete;
  ExtractionFolder& operator=(const ExtractionFolder&) = delete;

  // Opens a folder of our own naming (such as "Dir_37") directly inside the chosen folder,
  // creating it when missing. False when it cannot be created or opened, or when a symbolic link
  // or a file stands in its place.
  bool OpenSubfolder(const std::string& name);

  // Saves the whole stream under the cleaned entry name, inside subfolder ("" is the chosen
  // folder itself; any other name must have been opened with OpenSubfolder). A name the target
  // refuses gives a SavedFile with refusedError set. Throws IoError for any other failure.
  SavedFile Save(const std::string& subfolder, std::string_view entryName,
                 const MemoryStream& stream);

  // Saves the whole stream under a name the user chose (UTF-8, one component, used as given)
  // in the chosen folder, replacing a file that stands there, unless that is the dump: then the
  // file takes the first numbered name that is free. A pipe or a device there is written into or
  // refused, never replaced (see WriteOutputFileAt). Throws IoError.
  SavedFile SaveAs(const std::string& fileName, const MemoryStream& stream);
  SavedFile SaveAs(const std::string& fileName, const FileFiller& fill);

  // Folders and files named by a volume's own directory (UTF-8 names), at any depth:
  // Opens a folder inside parent ("" is the chosen folder; any other must have been opened with
  // OpenNamedFolder), creating it when missing, under its cleaned name, numbered when a file or
  // folder of this run took that name in parent already. Returns its path relative to the chosen
  // folder, which names it in the other calls. A name the target refuses is tried again as its
  // WindowsSafeName. Throws IoError when it cannot be created or opened, or a link or a file
  // stands in its place.
  std::string OpenNamedFolder(const std::string& parent, std::string_view utf8Name);
  // Lets go of a folder opened with OpenNamedFolder once nothing more goes into it.
  void CloseFolder(const std::string& folder);
  // Saves the whole stream as Save does, under the cleaned UTF-8 name.
  SavedFile SaveNamed(const std::string& folder, std::string_view utf8Name,
                      const MemoryStream& stream);
  // Save and SaveNamed for a file written block by block by fill (see ReplaceFileAt), so an
  // entry of any size is saved without being held in memory.
  SavedFile Save(const std::string& subfolder, std::string_view entryName, const FileFiller& fill);
  SavedFile SaveNamed(const std::string& folder, std::string_view utf8Name, const FileFiller& fill);
  // Sets the modification time of a file or folder this run wrote, given by the path Save,
  // SaveNamed or OpenNamedFolder returned; its folder must still be open. Never follows a link.
  // Returns 0, or the error with which the target refused (the file stays as written).
  int SetModificationTime(const std::string& relativePath, std::int64_t unixSeconds);

 private:
  // What the run knows of one folder it writes into.
  struct FolderNames {
    bool createdByRun = false;
    std::unordered_set<std::string> taken;                   // names claimed by this run
    std::unordered_map<std::string, int> nextCopy;           // per clean name: the next copy to try
    std::optional<std::unordered_set<std::string>> listing;  // read at the first need
  };

  SavedFile SaveClean(const std::string& subfolder, const std::string& cleanName,
                      const FileFiller& fill);
  int FolderDescriptor(const std::string& subfolder) const;
  bool IsDump(int folder, const std::string& name, const std::string& shownPath) const;
  std::string ClaimName(const std::string& subfolder, const std::string& cleanName,
                        bool& sidesteppedDump);
  bool StoredBeforeRun(const std::string& subfolder, const std::string& name);

  int folder_ = -1;
  std::string path_;
  std::optional<FileIdentity> dump_;
  std::map<std::string, int> subfolders_;
  std::unordered_map<std::string, FolderNames> names_;  // by folder, relative to the chosen one
};
