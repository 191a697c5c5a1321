// make-sample-dumps OUTDIR [--large]: writes sample-fat.bin and sample-titan.bin into OUTDIR
// (created when missing); with --large also sample-large.bin, a full-size allocation-table dump.
// make-sample-dumps --volume IMAGE DUMP: lays a plain FAT volume image into the page layout of an
// allocation-table dump (see scripts/make-fat-dump).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "SampleDumps.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--volume") {
    try {
      SampleDumps::LayVolumeIntoPages(argv[2], argv[3]);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "make-sample-dumps: %s\n", error.what());
      return 1;
    }
    return 0;
  }
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--large")) {
    std::fprintf(stderr,
                 "usage: make-sample-dumps OUTDIR [--large]\n"
                 "       make-sample-dumps --volume IMAGE DUMP\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    SampleDumps::WriteDump((folder / "sample-fat.bin").string(), SampleDumps::MakeSampleFatDump());
    SampleDumps::WriteDump((folder / "sample-titan.bin").string(),
                           SampleDumps::MakeSampleTitanDump());
    if (argc == 3) {
      SampleDumps::WriteDump((folder / "sample-large.bin").string(),
                             SampleDumps::MakeLargeFatDump());
    }
    std::printf("Sample dumps written to %s\n", folder.string().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-sample-dumps: %s\n", error.what());
    return 1;
  }
  return 0;
}
