// md4fw verify DUMP --dat FILE.dat: every file a DAT names checked against the dump (ok,
// changed, missing), then the dump's files the DAT does not name. Exit status 3 when anything
// differs.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "DatVerification.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "VolumeCommands.h"

namespace {

// Both paths are required options, so the callback sees them set.
struct VerifyOptions {
  std::string dump;
  std::string dat;
};

// The trailing "" is reached only for a value outside the three listed.
constexpr const char* ResultName(RomCheck::Result result) {
  switch (result) {
    case RomCheck::Result::Ok:
      return "ok";
    case RomCheck::Result::Changed:
      return "changed";
    case RomCheck::Result::Missing:
      return "missing";
  }
  return "";
}

// Joins field names with ", ", such as {"crc", "md5"} giving "crc, md5".
std::string FieldsText(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) {
    text += (text.empty() ? "" : ", ") + field;
  }
  return text;
}

// Turns a DAT parse failure into a command error prefixed with the DAT's path. This shows the
// message plainly and gives exit status 1.
Datafile ReadDat(const std::string& path) {
  try {
    return ReadDatafile(path);
  } catch (const DatafileError& error) {
    throw CommandError(path + ": " + error.what());
  }
}

// The DAT is read before the dump is opened, so a bad DAT fails without touching the dump.
void Verify(const VerifyOptions& options) {
  const Datafile dat = ReadDat(options.dat);
  DumpImage image;
  OpenDump(image, options.dump);
  const DatGame* game = nullptr;
  try {
    // Only the file name is passed, because GameForDump matches a game on its stem.
    game = &GameForDump(dat, std::filesystem::path(options.dump).filename().string());
  } catch (const DatafileError& error) {
    throw CommandError(options.dat + ": " + error.what());
  }
  const Verification verification = VerifyDump(image, *game);
  std::ostream& out = CurrentConsole().out;
  // The three slots are read back as ok, changed and missing, indexed by the result's integer
  // value.
  std::size_t counts[3] = {};
  for (const RomCheck& check : verification.roms) {
    ++counts[static_cast<int>(check.result)];
    out << ResultName(check.result) << "  " << PrintableText(check.rom->name);
    if (check.result == RomCheck::Result::Changed) {
      out << "  (" << FieldsText(check.differingFields) << " differ)";
    }
    out << '\n';
  }
  for (const std::string& name : verification.unnamed) {
    out << "unnamed  " << PrintableText(name) << '\n';
  }
  out << counts[0] << " ok, " << counts[1] << " changed, " << counts[2] << " missing, "
      << verification.unnamed.size() << " not named by the DAT ("
      << (verification.naming == FileNaming::VolumeTree ? "the volume's files"
                                                        : "the list's entries")
      << ")\n";
  out.flush();
  // Any changed, missing or unnamed file marks the run cut short, which gives exit status 3.
  if (!verification.AllMatch()) {
    CurrentConsole().cutShort = true;
  }
}

}  // namespace

// Options are shared with the callback for the same reason as in the other commands: the parser
// fills them in after registration.
void RegisterVerifyCommand(CLI::App& app) {
  auto options = std::make_shared<VerifyOptions>();
  CLI::App* command = app.add_subcommand(
      "verify",
      "Checks a dump against a Logiqx DAT file (such as md4fw hash --dat writes): every rom of\n"
      "the DAT's game (its only one, or the one named after the dump's file name) is looked\n"
      "for among the dump's files by name and compared by every field it gives (size, crc,\n"
      "md5, sha1, sha256): one line each, \"ok\", \"changed\" (with the fields that differ) or\n"
      "\"missing\"; then \"unnamed\" for every file of the dump the DAT does not name. The\n"
      "dump's files are its list's entries, or its volume's files when more of the DAT's names\n"
      "are found among those. Exit status 0 when everything matches, 3 when anything differs.\n"
      "A DAT that is not well-formed, declares entities, or names a path that climbs out of\n"
      "its folder is refused with its line number (exit status 1).");
  command->add_option("DUMP", options->dump, "the flash dump (*.bin)")->required();
  command->add_option("--dat", options->dat, "the Logiqx DAT file")->required();
  command->callback([options] { Verify(*options); });
}
