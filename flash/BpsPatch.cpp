#include "BpsPatch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "SourceIndex.h"

namespace {

constexpr std::int64_t kMinMatch = 16;       // the shortest run worth a copy action
constexpr std::int64_t kProbeStride = 16;    // new bytes between two tries of the known distances
constexpr std::int64_t kRankLimit = 256;     // bytes compared to rank the tries at one place
constexpr std::size_t kRecentDistances = 8;  // distances of moved data tried wherever bytes change
// New bytes held before they go out as one TargetRead.
constexpr std::int64_t kLiteralLimit = 256 << 10;
constexpr std::int64_t kProgressStep = 8 << 20;

// The source, read in blocks of 64 KiB as copies need them. The blocks live in a small
// direct-mapped cache: the copies in progress each read forwards through the source, so each
// needs its current block only.
class SourceBlocks {
 public:
  explicit SourceBlocks(const ByteSource& source) : source_(source), slots_(kSlots) {}

  // The source's bytes from offset to the end of its block; empty at or past the end.
  std::span<const std::uint8_t> From(std::int64_t offset) {
    if (offset < 0 || offset >= source_.size) {
      return {};
    }
    const std::int64_t block = offset / kBlockSize;
    Slot& slot = slots_[static_cast<std::size_t>(block % kSlots)];
    if (slot.block != block) {
      const std::int64_t start = block * kBlockSize;
      slot.bytes.resize(static_cast<std::size_t>(std::min(kBlockSize, source_.size - start)));
      ReadExactly(source_, start, slot.bytes);
      slot.block = block;
    }
    return std::span<const std::uint8_t>(slot.bytes)
        .subspan(static_cast<std::size_t>(offset - block * kBlockSize));
  }

  std::uint8_t At(std::int64_t offset) { return From(offset).front(); }

 private:
  static constexpr std::int64_t kBlockSize = 64 << 10;
  static constexpr std::int64_t kSlots = 32;

  struct Slot {
    std::int64_t block = -1;
    std::vector<std::uint8_t> bytes;
  };

  const ByteSource& source_;
  std::vector<Slot> slots_;
};

// The target, read once from front to back into a window that holds the bytes not yet written
// to the patch (at most kLiteralLimit of them, and the one before) and those being compared ahead.
// Its CRC32 is taken as it is read.
class TargetWindow {
 public:
  explicit TargetWindow(const ByteSource& target)
      : target_(target), buffer_(static_cast<std::size_t>(kCapacity)) {}

  // The target's bytes from offset on, as many as the window holds (at least one before the
  // end). Bytes before keepFrom may be let go to make room; offset is at most the window's end.
  std::span<const std::uint8_t> From(std::int64_t offset, std::int64_t keepFrom) {
    if (offset >= start_ + length_) {
      Refill(keepFrom);
    }
    if (offset >= start_ + length_) {
      return {};
    }
    return Held(offset, start_ + length_);
  }

  std::uint8_t At(std::int64_t offset, std::int64_t keepFrom) {
    return From(offset, keepFrom).front();
  }

  // Bytes the window still holds.
  std::span<const std::uint8_t> Held(std::int64_t from, std::int64_t to) const {
    if (from < start_ || to > start_ + length_ || from > to) {
      throw std::logic_error("target bytes asked for outside the window");
    }
    return std::span<const std::uint8_t>(buffer_).subspan(static_cast<std::size_t>(from - start_),
                                                          static_cast<std::size_t>(to - from));
  }

  std::uint32_t Crc() const { return crc_; }
  std::int64_t ReadSoFar() const { return start_ + length_; }

 private:
  static constexpr std::int64_t kCapacity = 2 << 20;

  void Refill(std::int64_t keepFrom) {
    const std::int64_t drop = std::clamp<std::int64_t>(keepFrom - start_, 0, length_);
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(drop),
              buffer_.begin() + static_cast<std::ptrdiff_t>(length_), buffer_.begin());
    start_ += drop;
    length_ -= drop;
    const std::int64_t end = start_ + length_;
    const std::int64_t count = std::min(kCapacity - length_, target_.size - end);
    if (count <= 0) {
      return;
    }
    const std::span<std::uint8_t> piece = std::span(buffer_).subspan(
        static_cast<std::size_t>(length_), static_cast<std::size_t>(count));
    ReadExactly(target_, end, piece);
    crc_ = Crc32(crc_, piece);
    length_ += count;
  }

  const ByteSource& target_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t start_ = 0;   // target offset of buffer_[0]
  std::int64_t length_ = 0;  // bytes held
  std::uint32_t crc_ = 0;
};

// One way to go on at a place of the target: copy from the source at a distance (target offset
// minus source offset; 0 is a SourceRead), or repeat the byte before.
struct Candidate {
  bool repeat = false;
  std::int64_t distance = 0;
  std::int64_t start = 0;   // where the copy starts: the place, or before it into held bytes
  std::int64_t length = 0;  // from start, as far as ranking compared
};

class PatchBuilder {
 public:
  PatchBuilder(const ByteSource& source, const ByteSource& target, const PatchSink& sink,
               const PatchProgress& progress)
      : source_(source),
        target_(target),
        progress_(progress),
        index_(source,
               [&](std::int64_t done) {
                 if (progress_) {
                   progress_(done, source_.size + target_.size);
                 }
               }),
        blocks_(source),
        window_(target),
        writer_(sink, source.size, target.size) {}

  BpsPatchSummary Build() {
    GearHash hash;
    std::int64_t hashed = 0;  // bytes in hash since the last copy
    std::int64_t place = 0;
    std::int64_t reported = 0;
    while (place < target_.size) {
      const bool probe = (place - pending_) % kProbeStride == 0;
      const bool anchor = hashed >= GearHash::Window && index_.IsAnchor(hash.Value());
      if (probe || anchor) {
        const std::optional<std::int64_t> found = anchor ? index_.Find(hash.Value()) : std::nullopt;
        if (const std::optional<Candidate> best = BestCandidate(place, found)) {
          place = Copy(*best, place);
          hash = {};
          hashed = 0;
          continue;
        }
      }
      hash.Add(window_.At(place, KeepFrom()));
      ++hashed;
      ++place;
      if (place - pending_ >= kLiteralLimit) {
        WriteHeld(place);
      }
      if (progress_ && place - reported >= kProgressStep) {
        reported = place;
        progress_(source_.size + place, source_.size + target_.size);
      }
    }
    WriteHeld(place);
    if (window_.ReadSoFar() != target_.size) {
      throw std::logic_error("the target was not read to its end");
    }
    BpsPatchSummary summary;
    summary.sourceSize = source_.size;
    summary.targetSize = target_.size;
    summary.sourceCrc = index_.Crc();
    summary.targetCrc = window_.Crc();
    summary.patchCrc = writer_.Finish(summary.sourceCrc, summary.targetCrc);
    summary.patchSize = writer_.PatchSize();
    return summary;
  }

 private:
  // The held bytes start at pending_; the one before them is kept for a repeat.
  std::int64_t KeepFrom() const { return std::max<std::int64_t>(pending_ - 1, 0); }

  // The longest of the ways to go on at place, counting the held bytes it also covers; none
  // shorter than kMinMatch. Ties go to the first tried: the same offset, then the recent
  // distances (latest first), then what the index found, then a repeat.
  std::optional<Candidate> BestCandidate(std::int64_t place, std::optional<std::int64_t> found) {
    std::array<std::int64_t, kRecentDistances + 2> distances{};
    std::size_t count = 0;
    const auto consider = [&](std::int64_t distance) {
      if (std::find(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(count),
                    distance) == distances.begin() + static_cast<std::ptrdiff_t>(count)) {
        distances[count++] = distance;
      }
    };
    consider(0);
    for (const std::int64_t distance : recent_) {
      consider(distance);
    }
    if (found) {
      consider(place - *found);
    }

    std::optional<Candidate> best;
    const auto keepBetter = [&](const Candidate& candidate) {
      if (candidate.length >= kMinMatch && (!best || candidate.length > best->length)) {
        best = candidate;
      }
    };
    for (std::size_t i = 0; i < count; ++i) {
      keepBetter(CopyAt(place, distances[i]));
    }
    if (place > 0) {
      keepBetter(RepeatAt(place));
    }
    return best;
  }

  Candidate CopyAt(std::int64_t place, std::int64_t distance) {
    const std::int64_t from = place - distance;
    if (from < 0 || from > source_.size) {
      return {};
    }
    std::int64_t start = place;
    while (start > pending_ && start - 1 - distance >= 0 &&
           window_.At(start - 1, KeepFrom()) == blocks_.At(start - 1 - distance)) {
      --start;
    }
    const std::int64_t ahead = MatchingSource(place, from, kRankLimit, KeepFrom());
    return {false, distance, start, place - start + ahead};
  }

  Candidate RepeatAt(std::int64_t place) {
    const std::uint8_t byte = window_.At(place - 1, KeepFrom());
    std::int64_t start = place;
    while (start > pending_ && start >= 2 && window_.At(start - 2, KeepFrom()) == byte) {
      --start;
    }
    const std::int64_t ahead = MatchingByte(place, byte, kRankLimit, KeepFrom());
    return {true, 0, start, place - start + ahead};
  }

  // How many target bytes from place on equal the source's from `from` on, up to limit. With
  // keepFrom < 0 the window lets go of the bytes compared, for copies of any length.
  std::int64_t MatchingSource(std::int64_t place, std::int64_t from, std::int64_t limit,
                              std::int64_t keepFrom) {
    std::int64_t done = 0;
    while (done < limit) {
      const std::span<const std::uint8_t> ours =
          window_.From(place + done, Keep(keepFrom, place + done));
      const std::span<const std::uint8_t> theirs = blocks_.From(from + done);
      const auto count = static_cast<std::size_t>(
          std::min({static_cast<std::int64_t>(ours.size()),
                    static_cast<std::int64_t>(theirs.size()), limit - done}));
      if (count == 0) {
        break;
      }
      const std::size_t equal = EqualPrefix(ours.first(count), theirs.first(count));
      done += static_cast<std::int64_t>(equal);
      if (equal != count) {
        break;
      }
    }
    return done;
  }

  // How many bytes at the start of a and b (of one size) are equal: memcmp over pieces, which is
  // many times faster than a byte loop over the long equal runs of a patch, then the byte.
  static std::size_t EqualPrefix(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    constexpr std::size_t kPiece = 256;
    std::size_t equal = 0;
    while (equal < a.size()) {
      const std::size_t piece = std::min(kPiece, a.size() - equal);
      if (std::memcmp(a.data() + equal, b.data() + equal, piece) != 0) {
        return static_cast<std::size_t>(
            std::mismatch(a.begin() + static_cast<std::ptrdiff_t>(equal), a.end(),
                          b.begin() + static_cast<std::ptrdiff_t>(equal))
                .first -
            a.begin());
      }
      equal += piece;
    }
    return equal;
  }

  std::int64_t MatchingByte(std::int64_t place, std::uint8_t byte, std::int64_t limit,
                            std::int64_t keepFrom) {
    std::int64_t done = 0;
    while (done < limit) {
      const std::span<const std::uint8_t> ours =
          window_.From(place + done, Keep(keepFrom, place + done));
      const auto count =
          static_cast<std::size_t>(std::min(static_cast<std::int64_t>(ours.size()), limit - done));
      if (count == 0) {
        break;
      }
      const auto differ =
          std::find_if(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(count),
                       [byte](std::uint8_t other) { return other != byte; });
      done += differ - ours.begin();
      if (differ != ours.begin() + static_cast<std::ptrdiff_t>(count)) {
        break;
      }
    }
    return done;
  }

  static std::int64_t Keep(std::int64_t keepFrom, std::int64_t offset) {
    return keepFrom >= 0 ? keepFrom : std::max<std::int64_t>(offset - 1, 0);
  }

  // Writes the held bytes before the candidate's start, then the candidate followed as far as it
  // runs; returns where it ends.
  std::int64_t Copy(const Candidate& candidate, std::int64_t place) {
    WriteHeld(candidate.start);
    constexpr std::int64_t kUnlimited = INT64_MAX;
    std::int64_t end = place;
    if (candidate.repeat) {
      const std::uint8_t byte = window_.At(candidate.start - 1, KeepFrom());
      end += MatchingByte(place, byte, kUnlimited, -1);
      writer_.TargetCopy(candidate.start - 1, end - candidate.start);
    } else {
      end += MatchingSource(place, place - candidate.distance, kUnlimited, -1);
      if (candidate.distance == 0) {
        writer_.SourceRead(end - candidate.start);
      } else {
        writer_.SourceCopy(candidate.start - candidate.distance, end - candidate.start);
        Remember(candidate.distance);
      }
    }
    pending_ = end;
    return end;
  }

  void Remember(std::int64_t distance) {
    const auto known = std::find(recent_.begin(), recent_.end(), distance);
    if (known != recent_.end()) {
      recent_.erase(known);
    }
    recent_.insert(recent_.begin(), distance);
    if (recent_.size() > kRecentDistances) {
      recent_.pop_back();
    }
  }

  // Writes the held bytes up to `to` as a TargetRead.
  void WriteHeld(std::int64_t to) {
    if (to > pending_) {
      writer_.TargetRead(window_.Held(pending_, to));
      pending_ = to;
    }
  }

  const ByteSource& source_;
  const ByteSource& target_;
  const PatchProgress& progress_;
  SourceIndex index_;
  SourceBlocks blocks_;
  TargetWindow window_;
  BpsWriter writer_;
  std::int64_t pending_ = 0;          // the first target byte not yet in the patch
  std::vector<std::int64_t> recent_;  // distances of the latest SourceCopy actions, latest first
};

}  // namespace

BpsPatchSummary WriteBpsPatch(const ByteSource& source, const ByteSource& target,
                              const PatchSink& sink, const PatchProgress& progress) {
  return PatchBuilder(source, target, sink, progress).Build();
}
