#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes bytes as the file `name` inside the open folder so that the name never shows a partly
// written file: the bytes go to a hidden temporary file in the same folder, which takes the name
// in one step once it is complete. Whatever stood at the name (a file of an earlier run, a
// symbolic link) is replaced, never written through; a folder in the way makes it fail. Any
// failure removes the temporary file and throws IoError, with shownPath naming the file.
void ReplaceFileAt(int folder, const std::string& name, std::span<const std::uint8_t> bytes,
                   const std::string& shownPath);

// For a signal handler that ends the process: removes the temporary file being written, if any.
// Async-signal-safe. True when there was one.
bool RemoveUnfinishedFile();

// For a writer that streams a file of its own under a hidden temporary name in folder: while the
// name is registered, RemoveUnfinishedFile removes that file. One file at a time, shared with
// ReplaceFileAt; register the name before creating the file, forget it once renamed or removed.
void RegisterUnfinishedFile(int folder, const std::string& name);
void ForgetUnfinishedFile();
