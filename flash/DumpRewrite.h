#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "ByteSource.h"
#include "FileReplacement.h"
#include "PageGeometry.h"
#include "SparePolicy.h"

// The new data a run writes into a dump, kept apart from the dump, which is only read. Places are
// data-stream offsets counted from the file's first byte (the data runs of all pages one after
// another). The new dump keeps the old one's size; a page nothing wrote keeps every byte, and a
// written page gets its spare bytes from the run's rule.
class DumpRewrite {
 public:
  DumpRewrite(const PageGeometry& geometry, ByteSource dump);

  // Data bytes the dump holds in whole pages: a page cut by the end of the dump cannot be
  // written, since its spare bytes could not follow its data.
  std::int64_t WritableData() const { return writableData_; }

  // Writes bytes from stream offset on. Throws std::out_of_range when they reach past
  // WritableData().
  void WriteData(std::int64_t streamOffset, std::span<const std::uint8_t> bytes);

  // From stream offset start on, the new stream holds inserted, then the old stream's bytes from
  // oldResume up to oldEnd, then erased flash (0xFF) up to where the old stream's moved part
  // ended; what lies after that keeps its place. Data that follows a file which grew or shrank
  // moves so. One move a run; writes go over it. Throws std::out_of_range when the moved data
  // reach past WritableData().
  void MoveData(std::int64_t start, std::vector<std::uint8_t> inserted, std::int64_t oldResume,
                std::int64_t oldEnd);

  // The new stream's bytes from streamOffset on (within the dump).
  void ReadData(std::int64_t streamOffset, std::span<std::uint8_t> out) const;

  // Pages the run writes, in order.
  std::vector<std::int64_t> WrittenPages() const;

  // Writes the new dump, front to back, in blocks; progress gets the bytes written so far.
  void WriteNewDump(
      const SpareRule& rule, const BlockWriter& write,
      const std::function<void(std::int64_t done, std::int64_t total)>& progress = {}) const;

 private:
  struct Move {
    std::int64_t start = 0;
    std::vector<std::uint8_t> inserted;
    std::int64_t oldResume = 0;
    std::int64_t oldEnd = 0;
    std::int64_t end = 0;  // the first stream offset it leaves alone
  };

  std::int64_t FileOffsetOfPage(std::int64_t page) const { return page * geometry_.PageSize; }
  void ReadOldData(std::int64_t streamOffset, std::span<std::uint8_t> out) const;
  void MovedData(std::int64_t streamOffset, std::span<std::uint8_t> out) const;
  std::vector<std::uint8_t>& PageData(std::int64_t page);
  bool Moves(std::int64_t page) const;

  PageGeometry geometry_;
  ByteSource dump_;
  std::int64_t writableData_ = 0;
  std::map<std::int64_t, std::vector<std::uint8_t>> written_;  // page -> its new data run
  std::optional<Move> move_;
};
