#pragma once

#include <string>

#include "DumpImage.h"

// Opens and lists the dump at path for a subcommand. A missing or unreadable file throws IoError,
// an empty one CommandError.
void OpenDump(DumpImage& image, const std::string& path);

// "allocation table" or "directory table (TITAN FILE SYSTEM)".
std::string KindText(DumpKind kind);
