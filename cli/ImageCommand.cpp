// md4fw image DUMP -o FILE|- [--quiet]: the volume of an allocation-table dump as a plain image,
// the data stream from the boot sector on with the spare bytes removed, for mtools, fsck.fat, a
// loop mount or 7-Zip.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "IoError.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "VolumeCommands.h"
#include "VolumeImage.h"

namespace {

struct ImageOptions {
  std::string dump;
  std::string output;
  bool quiet = false;
};

constexpr std::int64_t kMiB = 1 << 20;

// The image file: written under a hidden temporary name in the target's folder and renamed to
// its real name only when complete, so no partial image ever stands under that name.
class ImageFile {
 public:
  explicit ImageFile(const std::string& path) : path_(path) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    temporary_ = (folder / ("." + target.filename().string() + ".md4fw-XXXXXX")).string();
    file_ = ::mkstemp(temporary_.data());
    if (file_ < 0) {
      throw IoError("Cannot create file", errno, path_);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file_, 0666 & ~mask);
  }
  ~ImageFile() {
    if (file_ >= 0) {
      ::close(file_);
    }
    if (!temporary_.empty()) {
      ::unlink(temporary_.c_str());
    }
  }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  void Write(std::span<const std::uint8_t> block) {
    std::size_t done = 0;
    while (done < block.size()) {
      const ssize_t written = ::write(file_, block.data() + done, block.size() - done);
      if (written < 0 && errno != EINTR) {
        throw IoError("Cannot write file", errno, path_);
      }
      done += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
  }

  void Commit() {
    const int file = file_;
    file_ = -1;
    if (::close(file) != 0) {
      throw IoError("Cannot write file", errno, path_);
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      throw IoError("Cannot write file", errno, path_);
    }
    temporary_.clear();
  }

 private:
  std::string path_;
  std::string temporary_;
  int file_ = -1;
};

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void WriteImage(const ImageOptions& options) {
  DumpImage image;
  OpenDump(image, options.dump);
  RequireVolume(image, options.dump);
  const VolumeImageExtent extent =
      MeasureVolumeImage(image.Geometry(), image.Boot(), image.DumpSize());
  if (extent.available == 0) {
    throw CommandError("\"" + options.dump + "\" ends before the boot sector of its volume");
  }
  const bool toStandardOutput = options.output == "-";
  if (!toStandardOutput && IsSameFile(options.output, options.dump)) {
    throw CommandError("\"" + options.output + "\" is the dump itself; choose another file");
  }

  Console& console = CurrentConsole();
  const bool showProgress = console.errIsTerminal && !options.quiet;
  std::unique_ptr<ImageFile> file;
  if (!toStandardOutput) {
    file = std::make_unique<ImageFile>(options.output);
  }
  const VolumeImageSink sink = [&](std::span<const std::uint8_t> block) {
    if (file) {
      file->Write(block);
      return;
    }
    console.out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size()));
    if (!console.out) {
      throw CommandError("cannot write standard output");
    }
  };
  const VolumeImageProgress progress = [&](std::int64_t written, std::int64_t total) {
    if (showProgress) {
      console.err << "\rwriting the image: " << written / kMiB << '/' << (total + kMiB - 1) / kMiB
                  << " MiB" << std::flush;
    }
  };
  PagedVolumeBytes volume = image.Volume();
  std::int64_t written = 0;
  try {
    written = CopyVolumeImage(volume, extent.imageSize, sink, progress);
    if (file) {
      file->Commit();
    } else {
      console.out.flush();
      if (!console.out) {
        throw CommandError("cannot write standard output");
      }
    }
  } catch (...) {
    if (showProgress) {
      console.err << '\n';
    }
    throw;
  }
  if (showProgress) {
    console.err << '\n';
  }

  if (!extent.volumeSize) {
    console.err << "md4fw: the boot sector gives no volume size: the image holds the data from "
                   "the boot sector to the end of the dump\n";
  } else if (written < *extent.volumeSize) {
    console.err << "md4fw: warning: the volume is cut short: the dump holds " << written
                << " of its " << *extent.volumeSize << " bytes, and the image ends there\n";
    console.cutShort = true;
  }
  if (!toStandardOutput && !options.quiet) {
    console.out << "volume image of " << written << " bytes written to " << options.output << '\n';
  }
}

}  // namespace

void RegisterImageCommand(CLI::App& app) {
  auto options = std::make_shared<ImageOptions>();
  CLI::App* command = app.add_subcommand(
      "image",
      "Writes the FAT volume of an allocation-table dump as a plain volume image: the data\n"
      "from the boot sector on, the spare bytes of every page removed, up to the volume's size\n"
      "as its boot sector gives it. mtools (mdir -i FILE), fsck.fat, 7-Zip or a loop mount can\n"
      "open the image. With -o - the image goes to standard output. The file appears under its\n"
      "name only when it is complete. A dump that ends before the volume does gives the image\n"
      "as far as the dump holds it, a warning and exit status 3. Progress goes to standard\n"
      "error when it is a terminal.");
  command->add_option("DUMP", options->dump, "the flash dump (*.bin)")->required();
  command->add_option("-o,--output", options->output, "the image file, or - for standard output")
      ->required();
  command->add_flag("-q,--quiet", options->quiet, "print neither progress nor the summary");
  command->callback([options] { WriteImage(*options); });
}
