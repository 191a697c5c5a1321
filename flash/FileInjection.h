#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "DumpImage.h"
#include "EccDetection.h"
#include "FatDirectoryEntry.h"
#include "SparePolicy.h"

// Putting a file back into a dump: a new dump with the file's bytes in place of the old ones, the
// spare bytes of the pages written as the run's policy says, read back and checked before it
// takes its name. The dump itself is only read.

// What the new content replaces.
struct InjectionTarget {
  // A file of the volume's own tree ("/FOLDER/NAME"), in an allocation-table dump; or, when
  // empty, the list entry at position entry (from 1): a run of the allocation table, replaced in
  // place, or a record of a directory table, which may change its size.
  std::string volumePath;
  int entry = 0;
};

struct InjectionRequest {
  InjectionTarget target;
  std::span<const std::uint8_t> content;
  SparePolicy spare = SparePolicy::Auto;
  // The volume file's new modification time; none keeps the old one.
  std::optional<FatTimestamp> modified;
};

// Why a file could not be put back. The front ends say it in their own words from the fault and
// its fields; what() holds an English sentence for logs.
enum class InjectionFault {
  OutputIsDump,   // the new dump's name reaches the dump itself
  NoVolume,       // the dump holds no volume tree that can be read
  NoSuchPath,     // subject: the path
  NotAFile,       // subject: the path (a folder)
  ChainBroken,    // subject: the path; its chain loops or breaks off
  NoFreeSpace,    // needed and available: clusters
  NoSuchEntry,    // needed: the position, available: the list's length
  EntryTooSmall,  // needed and available: bytes
  NoRoomToGrow,   // needed and available: data bytes after the record's data
  BeyondDump,     // the place to write lies past the last whole page of the dump
  TooLarge,       // needed: bytes; more than the size field can hold
  CheckFailed,    // subject: the check that failed (see InjectionCheck)
};

// The checks of the new dump; their names are the subjects of CheckFailed.
namespace InjectionCheck {
inline constexpr const char* FileBytes = "file-bytes";    // the file reads back as given
inline constexpr const char* OtherFiles = "other-files";  // every other file is unchanged
inline constexpr const char* Tables = "fat-tables";       // every copy of the table is equal
inline constexpr const char* Chains = "fat-chains";       // chains and sizes agree, no new damage
}  // namespace InjectionCheck

class InjectionError : public std::runtime_error {
 public:
  InjectionError(InjectionFault kind, const std::string& message, std::string what = {},
                 std::int64_t neededCount = 0, std::int64_t availableCount = 0)
      : std::runtime_error(message),
        fault(kind),
        subject(std::move(what)),
        needed(neededCount),
        available(availableCount) {}

  InjectionFault fault;
  std::string subject;
  std::int64_t needed;
  std::int64_t available;
};

struct InjectionReport {
  EccDetection detection;  // what the dump's spare bytes carry (looked for with Auto only)
  SpareRule rule;          // what the written pages got
  std::int64_t oldSize = 0;
  std::int64_t newSize = 0;
  std::int64_t pagesWritten = 0;
  std::int64_t clustersTaken = 0;  // volume files: clusters added to the chain
  std::int64_t clustersFreed = 0;  // volume files: clusters given back
  bool fsInfoUpdated = false;
};

using InjectionProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Writes the new dump at outputPath, which appears only when complete and checked; throws
// InjectionError for what cannot be done (nothing is then written) and IoError for I/O failures.
// image is the open dump.
InjectionReport InjectFile(DumpImage& image, const InjectionRequest& request,
                           const std::string& outputPath, const InjectionProgress& progress = {});
