#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Extraction.h"
#include "VolumeImage.h"

// What md4fw's writing commands (extract, extract --tree, image) share: the output folder, the
// progress line on a terminal, the notes on files kept beside the dump and the summary.

// Creates folder, and the folders above it, when missing. Throws IoError.
void CreateOutputFolder(const std::string& folder);

// The progress line on standard error, drawn only when that is a terminal and the run is not
// --quiet. Each step redraws it in place; it is ended with a newline when the object goes, after
// the work succeeded or failed, so that what follows starts on a line of its own.
class ProgressLine {
 public:
  explicit ProgressLine(bool quiet);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // "extracting 3/10": the files saved of the files to save.
  ExtractionProgress Files();
  // "<doing>: 3/10 MiB": the whole MiB done of the total's MiB, such as "writing the image".
  std::function<void(std::int64_t done, std::int64_t total)> Megabytes(std::string doing);

 private:
  bool shown_;
};

// A note on standard error for every file that took a numbered name because its own name is the
// dump being read: "md4fw: note: <what> saved as "<folder>/<path>": ...", where what describes
// the file (such as entry 3 "name").
void NoteKeptDump(const std::vector<ExtractedFile>& files, const std::string& folder,
                  const std::function<std::string(const ExtractedFile&)>& what);

// A warning on standard error for every file skipped because the target refused its name, and
// for every file or folder whose modification time it refused; the exit status is then 3.
void WarnAboutRefusals(const std::vector<ExtractedFile>& files,
                       const std::vector<std::string>& timesNotSet, const std::string& folder,
                       const std::function<std::string(const ExtractedFile&)>& what);

// "3 files (1234 bytes)": how many files were written and their bytes (skipped ones aside).
std::string FilesText(const std::vector<ExtractedFile>& files);

// The closing line on standard output, unless quiet.
void PrintSummary(bool quiet, const std::string& text);
