/*
 * Runs one md4fw command line. It builds the CLI11 app and its help text, lets the caller register
 * the subcommands, parses the arguments and turns every outcome into an exit status. The console
 * passed in is copied and made current through ConsoleScope, so CurrentConsole inside a subcommand
 * reaches this copy, where it may set cutShort or status. Exceptions thrown by a subcommand's
 * callback arrive here, and each kind gets its own message and status.
 */
#include "Md4fw.h"

#include <algorithm>
#include <new>
#include <ostream>

#include "IoError.h"
#include "Version.h"

namespace {

// Set only while RunMd4fw runs, so CurrentConsole may only be called during a run.
Console* currentConsole = nullptr;

constexpr const char* kDescription =
    "md4fw: reads raw flash dumps (*.bin) of the MD4 console firmware, lists the files stored in\n"
    "them and extracts them. Both layouts are recognised: the allocation-table volume and the\n"
    "\"TITAN FILE SYSTEM\" directory table.\n"
    "\n"
    "  md4fw info DUMP                  kind, geometry, boot sector fields and region offsets\n"
    "  md4fw list DUMP [--json]         the file list as the window shows it, or JSON records\n"
    "  md4fw extract DUMP -o DIR [--flat] [--entry N ...] [--quiet]\n"
    "                                   all entries (in Dir_<n> folders unless --flat) or the\n"
    "                                   chosen ones\n"
    "  md4fw disasm FILE|DUMP --cpu 68k|z80 [--entry N] [--offset N] [--count N]\n"
    "                                   linear disassembly with the hex view's decoders:\n"
    "                                   offset, bytes, text\n"
    "  md4fw image DUMP -o FILE|-       the volume as a plain image, spare bytes removed\n"
    "  md4fw tree DUMP [--json] [--deleted]\n"
    "                                   the volume's own folders and files, joined to the list\n"
    "  md4fw extract DUMP -o DIR --tree the volume's real folders and long names\n"
    "  md4fw strings FILE|DUMP [--entry N] [--table T.tbl | --encoding NAME]\n"
    "        [--min N] [--json]         game text through a translation table or an encoding,\n"
    "                                   one string per line with its offset\n"
    "  md4fw relsearch FILE|DUMP TEXT [--entry N] [--json] [--tbl]\n"
    "                                   relative search: text in an unknown encoding, and the\n"
    "                                   table each place it is found at implies\n"
    "  md4fw patch OLD NEW -o PATCH.bps a BPS patch that turns OLD into NEW\n"
    "  md4fw diff A B [--json] [--pages]\n"
    "                                   the files added, removed and changed, and the pages\n"
    "                                   that differ (exit 0 same, 1 different, 2 trouble)\n"
    "  md4fw hash DUMP [--tree] [--dat] [--json]\n"
    "                                   CRC32, MD5, SHA-1 and SHA-256 of the dump, its volume\n"
    "                                   image and every file, or a Logiqx DAT file\n"
    "  md4fw verify DUMP --dat FILE.dat every file of a DAT checked against the dump";

constexpr const char* kFooter =
    "Exit status: 0 success, 1 failure (the message follows \"md4fw: \" on standard error),\n"
    "2 usage error, 3 finished but the dump is cut short (entries, or the regions that hold\n"
    "them, lie past its end) or the volume's own directories are damaged; each is named in a\n"
    "warning on standard error, and the files hold the bytes the dump has.";

// Restores the previous console on every way out of RunMd4fw, exceptions included. Copying is
// deleted so the restore happens exactly once.
class ConsoleScope {
 public:
  explicit ConsoleScope(Console& console) : previous_(currentConsole) { currentConsole = &console; }
  ~ConsoleScope() { currentConsole = previous_; }
  ConsoleScope(const ConsoleScope&) = delete;
  ConsoleScope& operator=(const ConsoleScope&) = delete;

 private:
  Console* previous_;
};

// With a filter that accepts all, get_subcommands returns every registered subcommand.
bool IsSubcommand(const CLI::App& app, const std::string& name) {
  const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
  return std::any_of(commands.begin(), commands.end(),
                     [&name](const CLI::App* command) { return command->get_name() == name; });
}

}  // namespace

// diff keeps status 1 to mean "different", so its failures take ExitTrouble instead of the usual
// failure status.
int FailureStatus(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments[0] == "diff" ? ExitTrouble : ExitFailure;
}

Console& CurrentConsole() {
  return *currentConsole;
}

int RunMd4fw(const std::vector<std::string>& arguments, const CommandRegistration& registerCommands,
             const Console& console) {
  Console active = console;
  ConsoleScope scope(active);
  CLI::App app(kDescription, "md4fw");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("md4fw ") + ProgramVersion);
  app.require_subcommand(1);
  registerCommands(app);
  // Each subcommand's --help then also shows the exit statuses.
  for (CLI::App* command : app.get_subcommands({})) {
    command->footer(kFooter);
  }
  // An unknown first word gets a plain message before parsing. Words starting with '-' are left to
  // CLI11.
  if (!arguments.empty() && !arguments[0].starts_with('-') && !IsSubcommand(app, arguments[0])) {
    active.err << "md4fw: unknown subcommand \"" << arguments[0]
               << "\"\nRun md4fw --help for more information.\n";
    return ExitUsage;
  }
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  // The catch order matters: CLI11's Success and ParseError, and the tool's own exceptions, must
  // come before the std::exception catch-all, or they would be reported as plain failures.
  try {
    app.parse(reversed);
  } catch (const CLI::Success& success) {
    return app.exit(success, active.out, active.err);  // --help, --version
  } catch (const CLI::ParseError& error) {
    active.err << "md4fw: " << error.what() << "\nRun md4fw --help for more information.\n";
    return ExitUsage;
  } catch (const StandardOutputFailure&) {
    return ExitFailure;
  } catch (const NotADumpWarning& warning) {
    // Standard output is flushed first, so its lines appear before the message on standard error.
    active.out.flush();
    active.err << "md4fw: warning: " << warning.what() << '\n';
    return ExitCutShort;
  } catch (const std::bad_alloc&) {
    // Said in words, never as the library's "std::bad_alloc".
    active.out.flush();
    active.err << "md4fw: not enough memory: the dump asks for more than this machine can give\n";
    return ExitFailure;
  } catch (const std::exception& error) {
    active.out.flush();
    active.err << "md4fw: " << error.what() << '\n';
    return FailureStatus(arguments);
  }
  // A status set by a subcommand takes precedence over the cut-short status.
  if (active.status) {
    return *active.status;
  }
  return active.cutShort ? ExitCutShort : ExitSuccess;
}
