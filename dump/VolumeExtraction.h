#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Extraction.h"
#include "FileReplacement.h"
#include "MemoryStream.h"
#include "VolumeTree.h"

// Extraction of the volume's own tree: its real folders and long names.

// Writes the readable bytes of a file of the tree, block by block along its chain, so a file of
// any size goes through a buffer of a few clusters. A read that gives fewer bytes than the tree
// found (the dump shrank since) is the end of the dump: nothing more is written. Returns how
// many bytes were written.
std::int64_t WriteVolumeFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& file,
                             const BlockWriter& write);

// The same into stream (emptied first), left at position 0.
std::int64_t LoadVolumeFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& file,
                            MemoryStream& stream);

// A modification time of the volume as seconds since 1970: the volume keeps local time, so it is
// taken in the time zone of the process, as the tools of the platform take it.
std::optional<std::int64_t> LocalTimeOf(const FatTimestamp& stamp);

struct VolumeExtraction {
  std::vector<ExtractedFile> files;  // index: the node's index in the tree
  std::size_t folders = 0;
  std::vector<std::string> timesNotSet;  // files and folders whose modification time the target
                                         // refused, relative to the chosen folder
  // Files the dump no longer held in full when they were written (it shrank after the tree was
  // read): FileCutByDump problems, reported as the tree's own.
  std::vector<VolumeProblem> problems;
};

// Files whose chains share clusters make a volume whose files add up to far more than the dump
// (a bomb): a run stops before its files would take more than this many times the volume bytes
// the dump holds.
inline constexpr std::int64_t MaxWrittenPerDumpByte = 4;

// The error that stops such a run; what() says how much was too much.
class TooMuchToWrite : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Extracts every file and folder of the tree (deleted entries aside) into folder, which must
// exist, each under its name cleaned as one path component, folders inside folders as on the
// volume. A file gets its readable bytes, streamed, and its modification time; a folder gets its
// time once its contents are written. A file that would take the run past MaxWrittenPerDumpByte
// throws TooMuchToWrite before it is written. Two entries of one folder whose cleaned names meet
// both survive (see ExtractionFolder); a file whose name the target refuses is skipped (its
// ExtractedFile says so). A failure throws and ends the run; the files saved before it stay.
// progress gets (0, files) first and (saved, files) after every file. dump is the file being
// read, which no file of the run replaces (see ExtractionFolder).
VolumeExtraction ExtractVolumeTree(const std::string& folder, const VolumeTree& tree,
                                   VolumeBytes& bytes, const ExtractionProgress& progress = {},
                                   std::optional<FileIdentity> dump = std::nullopt);
