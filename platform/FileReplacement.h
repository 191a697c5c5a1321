#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Writes the next block of a file.
using BlockWriter = std::function<void(std::span<const std::uint8_t> block)>;
// Writes a file's bytes, block after block, with the writer it is given.
using FileFiller = std::function<void(const BlockWriter& write)>;

// Writes bytes as the file `name` inside the open folder so that the name never shows a partly
// written file: the bytes go to a hidden temporary file in the same folder, which takes the name
// in one step once it is complete. Whatever stood at the name (a file of an earlier run, a
// symbolic link) is replaced, never written through; a folder in the way makes it fail. Any
// failure removes the temporary file and throws IoError, with shownPath naming the file.
void ReplaceFileAt(int folder, const std::string& name, std::span<const std::uint8_t> bytes,
                   const std::string& shownPath);

// The same, streaming: fill writes the file a block at a time, so a file of any size is written
// without being held in memory. The file takes its name once fill returns; an exception from
// fill removes the temporary file and goes on.
void ReplaceFileAt(int folder, const std::string& name, const FileFiller& fill,
                   const std::string& shownPath);

// The same for the file that path names, in the folder that holds it. A folder standing at path
// fails at once, before anything is written.
void ReplaceFile(const std::string& path, const FileFiller& fill);

// Reads back a complete file before it takes its name, through a path that reaches it.
using FileCheck = std::function<void(const std::string& writtenPath)>;

// The same, with check called on the complete file before it takes its name: an exception from
// check removes the file and goes on, so only a file that passed appears under path.
void ReplaceFile(const std::string& path, const FileFiller& fill, const FileCheck& check);

// For a signal handler that ends the process: removes the temporary file being written, if any.
// Async-signal-safe. True when there was one.
bool RemoveUnfinishedFile();
