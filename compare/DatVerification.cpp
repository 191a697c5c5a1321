/*
 * Checks a dump against one game of a DAT. VerifyDump picks the dump's file naming, either the
 * list's entries or the volume tree's files, whichever matches more rom names. Check then digests
 * each named file and compares it field by field with the rom. Files no rom names are collected as
 * unnamed. GameForDump picks the game: the only one, or the one named after the dump's stem.
 */
#include "DatVerification.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "DumpDigests.h"

namespace {

// Counts roms whose name occurs among the files. A rom name repeated in the DAT counts once per
// rom.
std::size_t NamesFound(const StoredFiles& files, const DatGame& game) {
  std::set<std::string> names;
  for (const StoredFile& file : files.Files()) {
    names.insert(file.datName);
  }
  return static_cast<std::size_t>(
      std::count_if(game.roms.begin(), game.roms.end(),
                    [&names](const DatRom& rom) { return names.contains(rom.name); }));
}

// Only fields the DAT gives are compared. A rom with none of them is always ok when found.
std::vector<std::string> DifferingFields(const DatRom& rom, const FileDigests& found) {
  std::vector<std::string> fields;
  if (rom.size && *rom.size != found.size)
    fields.push_back("size");
  if (rom.crc32 && *rom.crc32 != found.crc32)
    fields.push_back("crc");
  if (rom.md5 && *rom.md5 != found.md5)
    fields.push_back("md5");
  if (rom.sha1 && *rom.sha1 != found.sha1)
    fields.push_back("sha1");
  if (rom.sha256 && *rom.sha256 != found.sha256)
    fields.push_back("sha256");
  return fields;
}

Verification Check(StoredFiles& files, const DatGame& game) {
  Verification verification;
  verification.naming = files.Naming();
  verification.game = &game;
  std::map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < files.Files().size(); ++i) {
    // emplace keeps the first file for a repeated datName, so the later ones are never digested
    // for a rom.
    byName.emplace(files.Files()[i].datName, i);
  }
  std::set<std::string> named;
  // One scratch buffer is reused for every digest.
  MemoryStream scratch;
  for (const DatRom& rom : game.roms) {
    named.insert(rom.name);
    RomCheck check;
    check.rom = &rom;
    const auto found = byName.find(rom.name);
    // A rom with no file of its name keeps the default result and leaves found empty.
    if (found != byName.end()) {
      check.found = DigestStoredFile(files, found->second, scratch);
      check.differingFields = DifferingFields(rom, *check.found);
      check.result =
          check.differingFields.empty() ? RomCheck::Result::Ok : RomCheck::Result::Changed;
    }
    verification.roms.push_back(std::move(check));
  }
  for (const StoredFile& file : files.Files()) {
    // Every file whose datName no rom names is listed, duplicates included.
    if (!named.contains(file.datName)) {
      verification.unnamed.push_back(file.datName);
    }
  }
  return verification;
}

}  // namespace

bool Verification::AllMatch() const {
  // Unnamed files also count as a mismatch, not only changed or missing roms.
  return unnamed.empty() && std::all_of(roms.begin(), roms.end(), [](const RomCheck& check) {
           return check.result == RomCheck::Result::Ok;
         });
}

const DatGame& GameForDump(const Datafile& dat, const std::string& dumpFileName) {
  // A lone game is used whatever the dump is called.
  if (dat.games.size() == 1) {
    return dat.games.front();
  }
  // The stem drops the extension, so "fw.bin" matches a game named "fw".
  const std::string stem = std::filesystem::path(dumpFileName).stem().string();
  for (const DatGame& game : dat.games) {
    if (game.name == stem) {
      return game;
    }
  }
  // Checked after the loop, because with no games the loop finds nothing.
  if (dat.games.empty()) {
    throw DatafileError("the DAT holds no game");
  }
  throw DatafileError("the DAT holds " + std::to_string(dat.games.size()) +
                      " games and none is named \"" + stem + "\" after the dump");
}

Verification VerifyDump(DumpImage& image, const DatGame& game) {
  StoredFiles list(image);
  if (std::optional<VolumeTree> tree = ReadableVolumeTree(image)) {
    StoredFiles volumeFiles(image, std::move(*tree));
    // The volume's naming wins only with strictly more names found; on a tie the list's entries
    // are used.
    if (NamesFound(volumeFiles, game) > NamesFound(list, game)) {
      return Check(volumeFiles, game);
    }
  }
  return Check(list, game);
}
