#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Datafile.h"
#include "DumpImage.h"
#include "FileDigests.h"
#include "StoredFiles.h"

// A dump checked against a DAT file: every rom of the DAT's game is looked for among the dump's
// files by name (StoredFile::datName) and compared by each field the rom gives.

struct RomCheck {
  enum class Result { Ok, Changed, Missing };
  Result result = Result::Missing;
  const DatRom* rom = nullptr;
  std::optional<FileDigests> found;  // the dump's file of that name (Ok, Changed)
  // The fields that differ: "size", "crc", "md5", "sha1", "sha256".
  std::vector<std::string> differingFields;
};

struct Verification {
  FileNaming naming = FileNaming::ListEntries;
  const DatGame* game = nullptr;
  std::vector<RomCheck> roms;        // in the DAT's order
  std::vector<std::string> unnamed;  // names of the dump's files the game does not name

  bool AllMatch() const;
};

// The game of dat that describes a dump file named dumpFileName: the only one, else the one
// named after the dump file without its extension. Throws DatafileError when there is none.
const DatGame& GameForDump(const Datafile& dat, const std::string& dumpFileName);

// Checks the dump against game. The dump's files are its list entries, or its volume's files
// when the volume has a readable tree under whose names more of the game's roms are found.
// Throws IoError.
Verification VerifyDump(DumpImage& image, const DatGame& game);
