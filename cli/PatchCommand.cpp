// md4fw patch OLD NEW -o PATCH.bps [--quiet]: a BPS patch that turns OLD into NEW, for any two
// files of any size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "BpsPatch.h"
#include "DumpFile.h"
#include "FileReplacement.h"
#include "IoError.h"
#include "Md4fw.h"

namespace {

struct PatchOptions {
  std::string oldFile;
  std::string newFile;
  std::string output;
  bool quiet = false;
};

constexpr std::int64_t kMiB = 1 << 20;

// The patch file: streamed under a hidden temporary name (".md4-<pid>-<n>.part") in the folder of
// its name, removed by the signal handler if md4fw is stopped meanwhile, and given its name in one
// step only when complete. Anything that goes wrong before removes the temporary file.
class PatchFile {
 public:
  explicit PatchFile(const std::string& path) : path_(path) {
    const std::filesystem::path target(path);
    name_ = target.filename().string();
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
      throw IoError("Cannot open folder", errno, folder);
    }
    CreateTemporary();
  }
  ~PatchFile() {
    if (file_ >= 0) {
      ::close(file_);
    }
    if (!temporary_.empty()) {
      ::unlinkat(folder_, temporary_.c_str(), 0);
      ForgetUnfinishedFile();
    }
    ::close(folder_);
  }
  PatchFile(const PatchFile&) = delete;
  PatchFile& operator=(const PatchFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(file_, bytes.data() + done, bytes.size() - done);
      if (written < 0) {
        if (errno == EINTR) {
          continue;
        }
        throw IoError("Cannot write file", errno, path_);
      }
      done += static_cast<std::size_t>(written);
    }
  }

  void Commit() {
    const int file = file_;
    file_ = -1;
    if (::close(file) != 0) {
      throw IoError("Cannot write file", errno, path_);
    }
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
      throw IoError("Cannot create file", errno, path_);
    }
    temporary_.clear();
    ForgetUnfinishedFile();
  }

 private:
  // The name is registered before the file exists, so a signal in between finds at most a name
  // that is not there yet.
  void CreateTemporary() {
    static unsigned counter = 0;
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const std::string name =
          ".md4-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
      RegisterUnfinishedFile(folder_, name);
      file_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0666);
      if (file_ >= 0) {
        temporary_ = name;
        return;
      }
      const int error = errno;
      ForgetUnfinishedFile();
      if (error != EEXIST) {
        throw IoError("Cannot create file", error, path_);
      }
    }
    throw IoError("Cannot create file", EEXIST, path_);
  }

  std::string path_;
  std::string name_;
  std::string temporary_;
  int folder_ = -1;
  int file_ = -1;
};

// Whether path names the open file, under any name (symbolic links followed, hard links alike).
bool Names(const std::string& path, const DumpFile& file) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return false;
  }
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)} == file.Identity();
}

void WritePatch(const PatchOptions& options) {
  DumpFile oldFile(options.oldFile);
  DumpFile newFile(options.newFile);
  if (Names(options.output, oldFile)) {
    throw CommandError("\"" + options.output +
                       "\" is OLD itself; choose another name for the patch");
  }
  if (Names(options.output, newFile)) {
    throw CommandError("\"" + options.output +
                       "\" is NEW itself; choose another name for the patch");
  }
  if (std::filesystem::path(options.output).filename().empty()) {
    throw CommandError("\"" + options.output + "\" names a folder; give the patch file's name");
  }

  Console& console = CurrentConsole();
  const bool showProgress = console.errIsTerminal && !options.quiet;
  const PatchProgress progress = [&](std::int64_t done, std::int64_t total) {
    if (showProgress) {
      console.err << "\rcomparing: " << done / kMiB << '/' << (total + kMiB - 1) / kMiB << " MiB"
                  << std::flush;
    }
  };
  PatchFile file(options.output);
  BpsPatchSummary summary;
  try {
    summary = WriteBpsPatch(
        BytesOfFile(oldFile), BytesOfFile(newFile),
        [&file](std::span<const std::uint8_t> bytes) { file.Write(bytes); }, progress);
    file.Commit();
  } catch (...) {
    if (showProgress) {
      console.err << '\n';
    }
    throw;
  }
  if (showProgress) {
    console.err << '\n';
  }
  if (!options.quiet) {
    console.out << "patch of " << summary.patchSize << " bytes written to " << options.output
                << '\n';
  }
}

}  // namespace

void RegisterPatchCommand(CLI::App& app) {
  auto options = std::make_shared<PatchOptions>();
  CLI::App* command = app.add_subcommand(
      "patch",
      "Writes a BPS patch that turns OLD into NEW, for any two files of any size, such as a dump\n"
      "and the same dump with a file put back. BPS is the patch format ROM hackers share: beat,\n"
      "Floating IPS and most patchers apply it. Bytes that stay where they were cost next to\n"
      "nothing in the patch, and so do bytes that moved (because something before them grew or\n"
      "shrank); it carries only what is new. It ends with the CRC32 of OLD, of NEW and of\n"
      "itself, so a patcher can tell when it is given the wrong file. The patch appears under\n"
      "its name only when it is complete; -o may not name OLD or NEW. Progress goes to standard\n"
      "error when it is a terminal.");
  command->add_option("OLD", options->oldFile, "the file the patch starts from")->required();
  command->add_option("NEW", options->newFile, "the file the patch gives")->required();
  command->add_option("-o,--output", options->output, "the patch file (*.bps)")->required();
  command->add_flag("-q,--quiet", options->quiet, "print neither progress nor the summary");
  command->callback([options] { WritePatch(*options); });
}
