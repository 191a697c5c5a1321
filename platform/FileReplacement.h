#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Writes the next block of a file.
using BlockWriter = std::function<void(std::span<const std::uint8_t> block)>;
// Writes a file's bytes, block after block, with the writer it is given.
using FileFiller = std::function<void(const BlockWriter& write)>;

// A file written under a hidden temporary name inside an open folder, the platform's short
// ".md4-<pid>-<n>.part", so that any name the folder takes can follow. It takes its real name only
// once it is complete; one that goes without having taken a name is removed.
class UnfinishedFile {
 public:
  // Creates the temporary file in folder; shownPath names the file in errors of the writing.
  // Throws IoError.
  UnfinishedFile(int folder, const std::string& shownPath);
  ~UnfinishedFile();
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

  // Writes the file, block after block, and closes it. Throws IoError; an exception from fill
  // goes on.
  void Write(const FileFiller& fill);

  // Gives the complete file the name unless the folder holds something under it already, by its
  // own rules (a folder that folds case holds "README.TXT" under "Readme.txt" too). Returns 0,
  // EEXIST when the name is taken, or the error with which the folder refused the name.
  int TakeFreeName(const std::string& name);

  // Gives the complete file the name, replacing a file or a symbolic link that stands there (a
  // replaced file's permission bits stay). Throws IoError, with shownPath naming the file.
  void TakeName(const std::string& name, const std::string& shownPath);

  // The temporary name in the folder, for reading the written file back before it is named.
  const std::string& TemporaryName() const { return name_; }

 private:
  int folder_;
  std::string shownPath_;
  int file_ = -1;
  std::string name_;
  bool named_ = false;
};

// Writes bytes as the file `name` inside the open folder so that the name never shows a partly
// written file: the bytes go to an UnfinishedFile, which takes the name in one step once it is
// complete. Whatever stood at the name (a file of an earlier run, a symbolic link) is replaced,
// never written through; a folder in the way makes it fail. Any failure removes the temporary
// file and throws IoError, with shownPath naming the file.
void ReplaceFileAt(int folder, const std::string& name, std::span<const std::uint8_t> bytes,
                   const std::string& shownPath);

// The same, streaming: fill writes the file a block at a time, so a file of any size is written
// without being held in memory. The file takes its name once fill returns; an exception from
// fill removes the temporary file and goes on.
void ReplaceFileAt(int folder, const std::string& name, const FileFiller& fill,
                   const std::string& shownPath);

// A single file the user named as the output, inside the open folder: what stands there decides.
// A regular file, a symbolic link to one, or nothing: the file is written as ReplaceFileAt writes
// it. A pipe (FIFO) or a character device (such as /dev/null or a terminal), the name's links
// followed: the bytes are written into it, as into standard output, and it stays what it is. A
// folder, a block device or a socket is never replaced: IoError before anything is written.
void WriteOutputFileAt(int folder, const std::string& name, const FileFiller& fill,
                       const std::string& shownPath);

// WriteOutputFileAt for the file that path names, in the folder that holds it.
void ReplaceFile(const std::string& path, const FileFiller& fill);

// Reads back a complete file before it takes its name, through a path that reaches it.
using FileCheck = std::function<void(const std::string& writtenPath)>;

// The same, with check called on the complete file before it takes its name: an exception from
// check removes the file and goes on, so only a file that passed appears under path.
void ReplaceFile(const std::string& path, const FileFiller& fill, const FileCheck& check);

// For a signal handler that ends the process: removes the temporary file being written, if any.
// Async-signal-safe. True when there was one.
bool RemoveUnfinishedFile();
