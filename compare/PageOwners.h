#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "StoredFiles.h"

// Who the data bytes of a dump belong to: a list entry or a volume file (as the dump's files
// are named), or a region of the layout ("allocation tables", "directory records", "unused").
// Offsets are data offsets: data bytes before the position, counted from the start of the file
// (PageGeometry::DataBefore of a file offset).
class PageOwners {
 public:
  explicit PageOwners(const StoredFiles& files);

  struct Stretch {
    std::string owner;
    std::int64_t end = 0;  // the owner holds every data offset from the one asked up to this
  };
  Stretch OwnerAt(std::int64_t dataOffset) const;

 private:
  struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::size_t owner = 0;  // index into names_
  };
  void Add(std::int64_t start, std::int64_t end, const std::string& name);
  void AddListRuns(const StoredFiles& files, std::int64_t volumeStart);
  void AddDirectoryRecords(const StoredFiles& files);
  void AddVolumeFiles(const StoredFiles& files, std::int64_t volumeStart);

  std::vector<std::string> names_;
  std::vector<Range> ranges_;  // sorted by start, not overlapping
};
