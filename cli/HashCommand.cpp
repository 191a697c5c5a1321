// md4fw hash DUMP [--tree] [--dat] [--json]: CRC32, MD5, SHA-1 and SHA-256 of the whole dump, of
// its plain volume image and of every list entry (or volume file), or a Logiqx DAT file of them.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "Datafile.h"
#include "DumpDigests.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "Version.h"
#include "VolumeCommands.h"

namespace {

using Json = nlohmann::ordered_json;

// --json and --dat exclude each other on the command line. tree switches both the files listed and
// the DAT's description.
struct HashOptions {
  std::string dump;
  bool tree = false;
  bool dat = false;
  bool json = false;
};

// Pads on the left to width and never cuts, so a size wider than 10 digits shifts the rest of its
// line.
std::string RightAligned(std::int64_t value, std::size_t width) {
  const std::string text = std::to_string(value);
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Writes one row per file: the size right-aligned in 10 columns, the CRC32 and the three hex
// digests, then the printable name.
void PrintLine(const FileDigests& digests, const std::string& name) {
  CurrentConsole().out << RightAligned(digests.size, 10) << "  " << Crc32Text(digests.crc32) << "  "
                       << HexDigits(digests.md5) << "  " << HexDigits(digests.sha1) << "  "
                       << HexDigits(digests.sha256) << "  " << PrintableText(name) << '\n';
}

Json DigestsJson(const FileDigests& digests) {
  return {{"size", digests.size},
          {"crc32", Crc32Text(digests.crc32)},
          {"md5", HexDigits(digests.md5)},
          {"sha1", HexDigits(digests.sha1)},
          {"sha256", HexDigits(digests.sha256)}};
}

// With --tree the volume tree must be readable or the run fails here; otherwise the stored files
// are the list's entries.
StoredFiles FilesOf(DumpImage& image, const HashOptions& options) {
  if (options.tree) {
    return StoredFiles(image, ReadVolumeTreeOrFail(image, options.dump, {}));
  }
  return StoredFiles(image);
}

// Keeps only the last path component, so "dumps/a.bin" gives "a.bin".
std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Digests each file in list order, reusing one scratch stream. The game takes the dump's stem, so
// "dumps/a.bin" gives the game "a".
void WriteDat(StoredFiles& files, const HashOptions& options) {
  std::vector<DatRomDigests> roms;
  MemoryStream scratch;
  for (std::size_t i = 0; i < files.Files().size(); ++i) {
    roms.push_back({files.Files()[i].datName, DigestStoredFile(files, i, scratch)});
  }
  const std::string game = std::filesystem::path(options.dump).stem().string();
  const std::string what = options.tree ? "the volume's files" : "the list's entries";
  const DatHeader header{game, game + " (" + what + ")", ProgramVersion, "md4fw",
                         std::string("made by md4fw ") + ProgramVersion + " from " +
                             FileNameOf(options.dump) + ": " + what};
  WriteDatafile(CurrentConsole().out, header, game, roms);
}

void PrintHashes(StoredFiles& files, const DumpImage& image, const HashOptions& options) {
  // The whole-dump and volume digests are computed once, before any file. volume is empty when
  // DigestVolumeImage gives no image, and the JSON then writes null.
  const FileDigests dump = DigestDump(image);
  const std::optional<FileDigests> volume = DigestVolumeImage(image);
  MemoryStream scratch;
  if (options.json) {
    Json document;
    document["dump"] = DigestsJson(dump);
    document["dump"]["name"] = FileNameOf(options.dump);
    document["volumeImage"] = volume ? DigestsJson(*volume) : Json(nullptr);
    Json& list = document["files"] = Json::array();
    for (std::size_t i = 0; i < files.Files().size(); ++i) {
      const StoredFile& file = files.Files()[i];
      Json entry = {{"name", file.datName}};
      // JSON entries name a file by its volume path with --tree and by its list position
      // otherwise.
      if (options.tree) {
        entry["path"] = file.label;
      } else {
        entry["position"] = image.Entries()[file.index].position;
      }
      // update appends the digest fields after the name and path or position, keeping that key
      // order in the ordered JSON.
      entry.update(DigestsJson(DigestStoredFile(files, i, scratch)));
      list.push_back(std::move(entry));
    }
    CurrentConsole().out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    return;
  }
  // The SHA-1 heading plus 37 spaces spans 42 columns, its 40 hex digits and the two-space gap.
  // SHA-256 plus 59 spans 66 for its 64 digits.
  CurrentConsole().out << "      SIZE  CRC32     MD5" << std::string(32, ' ') << "SHA-1"
                       << std::string(37, ' ') << "SHA-256" << std::string(59, ' ') << "FILE\n";
  PrintLine(dump, "(the dump) " + FileNameOf(options.dump));
  if (volume) {
    PrintLine(*volume, "(the volume image)");
  }
  for (std::size_t i = 0; i < files.Files().size(); ++i) {
    PrintLine(DigestStoredFile(files, i, scratch), files.Files()[i].label);
  }
}

void Hash(const HashOptions& options) {
  DumpImage image;
  OpenDump(image, options.dump);
  StoredFiles files = FilesOf(image, options);
  if (options.dat) {
    WriteDat(files, options);
  } else {
    PrintHashes(files, image, options);
  }
  CurrentConsole().out.flush();
  // Volume problems exist only for a tree read with --tree. They are written after the flush, so
  // they follow the hashes.
  if (options.tree) {
    WarnVolumeProblems(*files.Tree());
  }
}

}  // namespace

void RegisterHashCommand(CLI::App& app) {
  auto options = std::make_shared<HashOptions>();
  CLI::App* command = app.add_subcommand(
      "hash",
      "Prints the size, CRC32, MD5, SHA-1 and SHA-256 of the whole dump, of its volume as a plain\n"
      "image (as md4fw image writes it; allocation-table dumps), and of every list entry as a\n"
      "click on its line loads it, or with --tree of every file of the volume's own tree.\n"
      "--json prints the same as one JSON document. --dat writes a Logiqx XML datafile instead,\n"
      "as ROM managers read it: a header naming md4fw and its version, one game named after the\n"
      "dump's file name, and one rom per file with its name (the path md4fw extract, or\n"
      "extract --tree, writes it to), size, crc, md5 and sha1. md4fw verify checks a dump\n"
      "against such a file.");
  command->add_option("DUMP", options->dump, "the flash dump (*.bin)")->required();
  command->add_flag("--tree", options->tree, "the volume's own files instead of the list");
  CLI::Option* dat = command->add_flag("--dat", options->dat, "write a Logiqx DAT file");
  // Passing the --dat option object makes CLI11 reject the two flags together.
  command->add_flag("--json", options->json, "print one JSON document instead of the lines")
      ->excludes(dat);
  command->callback([options] { Hash(*options); });
}
