#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Extraction.h"
#include "MemoryStream.h"
#include "VolumeTree.h"

// Extraction of the volume's own tree: its real folders and long names.

// Fills stream (emptied first) with the bytes of a file of the tree: its readable bytes, read
// cluster by cluster along its chain.
void LoadVolumeFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& file,
                    MemoryStream& stream);

// A modification time of the volume as seconds since 1970: the volume keeps local time, so it is
// taken in the time zone of the process, as the tools of the platform take it.
std::optional<std::int64_t> LocalTimeOf(const FatTimestamp& stamp);

struct VolumeExtraction {
  std::vector<ExtractedFile> files;  // index: the node's index in the tree
  std::size_t folders = 0;
  std::vector<std::string> timesNotSet;  // files and folders whose modification time the target
                                         // refused, relative to the chosen folder
};

// Extracts every file and folder of the tree (deleted entries aside) into folder, which must
// exist, each under its name cleaned as one path component, folders inside folders as on the
// volume. A file gets its readable bytes and its modification time; a folder gets its time once
// its contents are written. Two entries of one folder whose cleaned names meet both survive
// (see ExtractionFolder); a file whose name the target refuses is skipped (its ExtractedFile
// says so). A failure throws and ends the run; the files saved before it stay.
// progress gets (0, files) first and (saved, files) after every file. dump is the file being
// read, which no file of the run replaces (see ExtractionFolder).
VolumeExtraction ExtractVolumeTree(const std::string& folder, const VolumeTree& tree,
                                   VolumeBytes& bytes, const ExtractionProgress& progress = {},
                                   std::optional<FileIdentity> dump = std::nullopt);
