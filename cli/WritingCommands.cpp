/*
 * Holds the shared plumbing of the writing commands: output folder creation, an in-place progress
 * line on standard error, notes and warnings per extracted file, and the closing summary. The
 * progress callbacks returned by ProgressLine point back at it, so they are used only while it
 * exists. Refusals set the console's cutShort flag, which turns into exit status 3.
 */
#include "WritingCommands.h"

#include <cstring>
#include <filesystem>
#include <ostream>

#include "Console.h"
#include "IoError.h"

namespace {

// One MiB in bytes, used to scale the progress counts.
constexpr std::int64_t kMiB = 1 << 20;

}  // namespace

void CreateOutputFolder(const std::string& folder) {
  std::error_code error;
  // The error_code overload reports failure instead of throwing. A folder that already exists is
  // no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw IoError("Cannot create folder", error.value(), folder);
  }
}

// Fixed at construction, so a run never starts drawing the line halfway through.
ProgressLine::ProgressLine(bool quiet) : shown_(CurrentConsole().errIsTerminal && !quiet) {}

ProgressLine::~ProgressLine() {
  if (shown_) {
    CurrentConsole().err << '\n';
  }
}

ExtractionProgress ProgressLine::Files() {
  // Captures this, so the callback must not outlive the ProgressLine. The '\r' redraws the same
  // line, and the flush shows it, since no newline follows.
  return [this](std::size_t saved, std::size_t total) {
    if (shown_) {
      CurrentConsole().err << "\rextracting " << saved << '/' << total << std::flush;
    }
  };
}

std::function<void(std::int64_t done, std::int64_t total)> ProgressLine::Megabytes(
    std::string doing) {
  return [this, doing = std::move(doing)](std::int64_t done, std::int64_t total) {
    if (shown_) {
      // Done is rounded down and total up, so "done/total" only reaches the total when the work is
      // complete. For example, 1.5 MiB of 2.1 MiB shows "1/3 MiB".
      CurrentConsole().err << '\r' << doing << ": " << done / kMiB << '/'
                           << (total + kMiB - 1) / kMiB << " MiB" << std::flush;
    }
  };
}

void NoteKeptDump(const std::vector<ExtractedFile>& files, const std::string& folder,
                  const std::function<std::string(const ExtractedFile&)>& what) {
  for (const ExtractedFile& file : files) {
    if (file.sidesteppedDump) {
      CurrentConsole().err << "md4fw: note: " << what(file) << " saved as \"" << folder << "/"
                           << file.path
                           << "\": its own name is the dump being read, which was kept\n";
    }
  }
}

void WarnAboutRefusals(const std::vector<ExtractedFile>& files,
                       const std::vector<std::string>& timesNotSet, const std::string& folder,
                       const std::function<std::string(const ExtractedFile&)>& what) {
  Console& console = CurrentConsole();
  for (const ExtractedFile& file : files) {
    // refusedError holds an errno value; zero means the file was written.
    if (file.refusedError != 0) {
      console.err << "md4fw: warning: " << what(file) << " skipped: the target refuses its name \""
                  << folder << "/" << file.path << "\", and the name made safe for Windows too: "
                  << std::strerror(file.refusedError) << '\n';
      console.cutShort = true;
    }
  }
  for (const std::string& path : timesNotSet) {
    console.err << "md4fw: warning: cannot set the modification time of \"" << folder << "/" << path
                << "\"\n";
    console.cutShort = true;
  }
}

std::string FilesText(const std::vector<ExtractedFile>& files) {
  std::int64_t bytes = 0;
  std::size_t count = 0;
  for (const ExtractedFile& file : files) {
    // Only written files count toward the number and the bytes.
    if (file.refusedError == 0) {
      bytes += file.size;
      ++count;
    }
  }
  return std::to_string(count) + (count == 1 ? " file" : " files") + " (" + std::to_string(bytes) +
         " bytes)";
}

void PrintSummary(bool quiet, const std::string& text) {
  if (!quiet) {
    CurrentConsole().out << text << '\n';
  }
}
