#pragma once

#include <span>
#include <string>
#include <string_view>

#include "DumpImage.h"
#include "VolumeTree.h"

// What md4fw image, md4fw tree and md4fw extract --tree share: the volume inside an
// allocation-table dump, and the words for what can be wrong with it.

// Fails with a plain message unless the dump is an allocation-table image.
void RequireVolume(const DumpImage& image, const std::string& path);

// The volume's tree; fails with a plain message when it has none that can be read.
VolumeTree ReadVolumeTreeOrFail(const DumpImage& image, const std::string& path,
                                const VolumeTreeOptions& options);

// One warning on standard error for every problem of the tree, then of more (found while
// extracting), and a count at the end; marks the run as cut short when there is any.
void WarnVolumeProblems(const VolumeTree& tree, std::span<const VolumeProblem> more = {});

// Text from a volume for the terminal and messages: control characters and the bidirectional
// embedding, override and isolate controls (U+202A to U+202E, U+2066 to U+2069) become '?', so
// a name can neither steer the terminal nor show its text reordered.
std::string PrintableText(std::string_view utf8);

// md4fw extract DUMP -o DIR --tree [--quiet].
void ExtractVolumeTreeCommand(const std::string& dump, const std::string& folder, bool quiet);
