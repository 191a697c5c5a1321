#pragma once

#include <optional>

#include "DumpImage.h"
#include "FileDigests.h"
#include "MemoryStream.h"
#include "StoredFiles.h"

// Digests of what a dump holds, read through its one open reader.

// The whole dump file, spare bytes and all.
FileDigests DigestDump(const DumpImage& image);
// The volume of an allocation-table dump as a plain image, as md4fw image writes it; nothing for
// a directory-table dump or one that ends before the boot sector.
std::optional<FileDigests> DigestVolumeImage(const DumpImage& image);
// One file of the dump; scratch holds its bytes afterwards.
FileDigests DigestStoredFile(StoredFiles& files, std::size_t file, MemoryStream& scratch);
