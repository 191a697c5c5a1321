#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "DumpEntry.h"
#include "DumpReader.h"
#include "PageGeometry.h"

// File offset of the first file's data in a directory-table image (byte 498 of page 7).
inline constexpr std::int64_t FirstFileDataOffset = 15282;
// Bytes of one directory record: 28 name bytes and a 32-bit size.
inline constexpr std::size_t DirectoryRecordSize = 32;
inline constexpr std::size_t DirectoryNameSize = 28;

// The record at byte p of a directory block as an entry at runningOffset (position left 0),
// and runningOffset advanced past its data, blank records included. The name ends at the first
// zero byte and never runs past its 28 bytes.
DumpEntry DecodeDirectoryRecord(std::span<const std::uint8_t> block, std::size_t p,
                                const PageGeometry& geometry, std::int64_t& runningOffset);

// True for a name that is empty or blanks only: such a record ends the directory.
bool IsBlankName(const std::string& name);

// Reads the directory of a directory-table image (the dump must be open) and appends one entry
// per record until a blank record or the end of the file; a record the end of the file cuts is
// marked recordCut. Entries appended before an IoError stay in entries.
void ListDirectoryTable(DumpReader& reader, const PageGeometry& geometry,
                        std::vector<DumpEntry>& entries);
