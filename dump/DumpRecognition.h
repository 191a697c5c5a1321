#pragma once

#include <cstdint>

#include "BootSector.h"
#include "DumpEntry.h"
#include "DumpReader.h"
#include "PageGeometry.h"

// Whether a file opened as a dump looks like one of the two layouts, and if not, why. Any file
// opens and lists (the list of a file that is no dump is noise); this says so before anyone
// takes the noise for files.
enum class DumpDoubt {
  None,                  // a directory table (its marker) or a plausible boot sector in place
  Empty,                 // the file holds no byte
  EndsBeforeBootSector,  // no marker, and the file ends before the boot sector's place
  NoBootSector,          // no marker, and no plausible boot sector at its place
  PlainFatImage,         // a FAT boot sector at offset 0: a plain volume image, no spare bytes
};

// A boot sector that a FAT volume could have: 512, 1024, 2048 or 4096 bytes per sector and a
// power of two from 1 to 128 sectors per cluster.
bool PlausibleBootSector(const BootSector& bootSector);

// Judges the open dump of the given kind, whose boot sector (for an allocation-table image) was
// read from geometry.BootSectorOffset. Reads the first sector of the file to tell a plain volume
// image.
DumpDoubt JudgeDump(const DumpReader& reader, DumpKind kind, const BootSector& bootSector,
                    const PageGeometry& geometry);
