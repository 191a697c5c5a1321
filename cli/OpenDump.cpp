#include "OpenDump.h"

#include "Console.h"
#include "DumpFile.h"

void OpenDump(DumpImage& image, const std::string& path) {
  {
    const DumpFile probe(path);
    if (probe.Size() == 0) {
      throw CommandError("the dump \"" + path + "\" is empty");
    }
  }
  image.Open(path);
}

std::string KindText(DumpKind kind) {
  return kind == DumpKind::DirectoryTable ? "directory table (TITAN FILE SYSTEM)"
                                          : "allocation table";
}
