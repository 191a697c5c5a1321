#pragma once

#include <string>
#include <vector>

#include "DumpImage.h"

// Opens and lists the dump at path for a subcommand; the image holds it open for the whole run.
// A missing or unreadable file throws IoError, an empty one CommandError.
void OpenDump(DumpImage& image, const std::string& path);

// "allocation table" or "directory table (TITAN FILE SYSTEM)".
std::string KindText(DumpKind kind);

// The regions the dump's geometry needs that run past its end (see DumpImage::NeededRegions).
std::vector<DumpRegion> CutRegions(const DumpImage& image);
// "the dump ends inside the allocation table (file offsets 0x032600 to 0x0BAAFF)", or "before".
std::string CutRegionText(const DumpRegion& region, std::int64_t dumpSize);
