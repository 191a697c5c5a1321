#pragma once

#include <string>
#include <vector>

#include "DumpImage.h"

// Opens and lists the dump at path for a subcommand; the image holds it open for the whole run.
// A missing or unreadable file throws IoError; one that does not look like a dump (an empty file
// among them) throws NotADumpWarning, saying why.
void OpenDump(DumpImage& image, const std::string& path);

// "allocation table" or "directory table (TITAN FILE SYSTEM)".
std::string KindText(DumpKind kind);

// The regions the dump's geometry needs that run past its end (see DumpImage::NeededRegions).
std::vector<DumpRegion> CutRegions(const DumpImage& image);
// "the dump ends inside the allocation table (file offsets 0x032600 to 0x0BAAFF)", or "before".
std::string CutRegionText(const DumpRegion& region, std::int64_t dumpSize);

// What the dump holds of an entry: "the dump holds X of its Y bytes". When the entry's allocation
// chain or directory record runs on past the end of the dump, Y is only what was seen of it:
// "the dump holds X of at least Y bytes", or, when X is all of those, "the dump holds X bytes,
// and the rest lies past its end".
std::string HeldText(const EntryExtent& extent);
