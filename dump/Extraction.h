#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DumpEntry.h"
#include "EntryAssembly.h"
#include "FileIdentity.h"
#include "FileReplacement.h"
#include "MemoryStream.h"

// An entry as a loader hands it over: the stream that holds its bytes and how much of the entry
// the dump held.
struct LoadedEntry {
  const MemoryStream& stream;
  EntryExtent extent;
};

// Loads the entry at a zero-based list index. The window passes its selection handler here
// (which also refreshes the hex view and the preview); the command line passes a plain load.
// The preview is only a preview: a loader must not let a picture that cannot be decoded escape
// as an error, or it ends the whole extraction.
using EntryLoader = std::function<LoadedEntry(std::size_t index)>;

// Writes the entry at a zero-based list index block by block, so an entry of any size is saved
// through a bounded buffer; returns how much of the entry the dump held.
using EntryWriter = std::function<EntryExtent(std::size_t index, const BlockWriter& write)>;

// Called with (0, total) before the first entry and (saved, total) after each saved entry.
using ExtractionProgress = std::function<void(std::size_t saved, std::size_t total)>;

struct ExtractedFile {
  std::size_t index = 0;  // zero-based list index
  std::string path;       // written file, relative to the chosen folder, UTF-8
  std::int64_t size = 0;
  EntryExtent extent;            // the file holds every byte of the entry the dump held
  bool sidesteppedDump = false;  // its own name is the dump being read (see SavedFile)
  int refusedError = 0;  // nonzero: the target refused its name, nothing written (see SavedFile)
};

// The entry name of a list line as extraction uses it: the raw name, at most 255 characters.
std::string ExtractionEntryName(const DumpEntry& entry);

// The folder of the entry at one-based list position `position` in a run that rebuilds the
// volume's folders: "Dir_<n>" for the nearest directory position n at or before it, or "" (the
// chosen folder itself) before the first one. Directory-table images and runs that ignore the
// structure always give "".
std::string FolderNameFor(int position, DumpKind kind, bool ignoreStructure);

// Extracts the entries at the given zero-based indexes, in that order, into folder (which must
// exist): each is loaded with loadEntry and saved whole under its cleaned name, inside its
// Dir_<n> folder unless the structure is ignored (always for directory-table images). A folder
// that cannot be created sends its files into the chosen folder. Two entries of the run that
// would land on the same path both survive, and dump, the file being read, is never replaced
// (see ExtractionFolder). An entry the dump holds only in part is saved with the bytes there are;
// its ExtractedFile says so, as it says when the target refused the entry's name: that file is
// skipped and the run goes on. Any other failure to load or to save throws and ends the run; the
// files saved before it stay on disk. Returns the files written or skipped.
std::vector<ExtractedFile> ExtractEntries(const std::string& folder,
                                          std::optional<FileIdentity> dump,
                                          std::span<const DumpEntry> entries,
                                          std::span<const std::size_t> indexes, DumpKind kind,
                                          bool ignoreStructure, const EntryLoader& loadEntry,
                                          const ExtractionProgress& progress = {});
// The same, each entry streamed to its file by writeEntry.
std::vector<ExtractedFile> ExtractEntries(const std::string& folder,
                                          std::optional<FileIdentity> dump,
                                          std::span<const DumpEntry> entries,
                                          std::span<const std::size_t> indexes, DumpKind kind,
                                          bool ignoreStructure, const EntryWriter& writeEntry,
                                          const ExtractionProgress& progress = {});

// Extracts every entry of the list, in list order.
std::vector<ExtractedFile> ExtractAll(const std::string& folder, std::optional<FileIdentity> dump,
                                      std::span<const DumpEntry> entries, DumpKind kind,
                                      bool ignoreStructure, const EntryLoader& loadEntry,
                                      const ExtractionProgress& progress = {});
std::vector<ExtractedFile> ExtractAll(const std::string& folder, std::optional<FileIdentity> dump,
                                      std::span<const DumpEntry> entries, DumpKind kind,
                                      bool ignoreStructure, const EntryWriter& writeEntry,
                                      const ExtractionProgress& progress = {});
