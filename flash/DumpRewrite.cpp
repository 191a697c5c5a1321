/*
 * Keeps a rewrite of a dump's data stream, the data areas of its pages laid end to end, without
 * loading the dump: at most one move of data, set before any write, plus whole-page copies in
 * written_ for the pages written since. Reads see written pages first, then the moved view
 * MovedData builds from inserted bytes, old dump bytes and erased flash. WriteNewDump then streams
 * the whole dump in blocks of 512 pages and replaces only the pages that were written or lie in
 * the move.
 */
#include "DumpRewrite.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Pages read and written at a time while the new dump is written.
constexpr std::int64_t PagesPerBlock = 512;

}  // namespace

DumpRewrite::DumpRewrite(const PageGeometry& geometry, ByteSource dump)
    : geometry_(geometry),
      dump_(std::move(dump)),
      writableData_(dump_.size / geometry.PageSize * geometry.PageDataSize) {}

void DumpRewrite::WriteData(std::int64_t streamOffset, std::span<const std::uint8_t> bytes) {
  const auto count = static_cast<std::int64_t>(bytes.size());
  // Compared against writableData_ - count so that the written range must end at or before the end
  // of the last whole page.
  if (streamOffset < 0 || streamOffset > writableData_ - count) {
    throw std::out_of_range("data written past the last whole page of the dump");
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::int64_t at = streamOffset + static_cast<std::int64_t>(done);
    // Pieces end at page data boundaries: with PageDataSize 2048, 20 bytes at 2040 go as 8 into
    // page 0 and 12 into page 1.
    const std::int64_t inPage = at % geometry_.PageDataSize;
    const std::size_t piece = std::min<std::size_t>(
        bytes.size() - done, static_cast<std::size_t>(geometry_.PageDataSize - inPage));
    // PageData fills a new page from the moved view first, so a partial write keeps the page's
    // other bytes.
    std::vector<std::uint8_t>& data = PageData(at / geometry_.PageDataSize);
    std::memcpy(data.data() + inPage, bytes.data() + done, piece);
    done += piece;
  }
}

void DumpRewrite::MoveData(std::int64_t start, std::vector<std::uint8_t> inserted,
                           std::int64_t oldResume, std::int64_t oldEnd) {
  // Written pages were filled from the view as it stood, so a move after a write, or a second
  // move, would not show in them.
  if (move_ || !written_.empty()) {
    throw std::logic_error("one move a run, before any write");
  }
  const std::int64_t movedEnd =
      start + static_cast<std::int64_t>(inserted.size()) + (oldEnd - oldResume);
  // Old data from oldResume to oldEnd follows the inserted bytes at start; when that ends before
  // oldEnd the gap is erased: start 100, 10 inserted, old 150 to 200 give movedEnd 160 and end
  // 200, with 160 to 200 read as 0xFF.
  const std::int64_t end = std::max(movedEnd, oldEnd);
  if (start < 0 || oldResume > oldEnd || end > writableData_) {
    throw std::out_of_range("data moved past the last whole page of the dump");
  }
  move_ = Move{start, std::move(inserted), oldResume, oldEnd, end};
}

void DumpRewrite::ReadOldData(std::int64_t streamOffset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::int64_t at = streamOffset + static_cast<std::int64_t>(done);
    const std::int64_t inPage = at % geometry_.PageDataSize;
    const std::size_t piece = std::min<std::size_t>(
        out.size() - done, static_cast<std::size_t>(geometry_.PageDataSize - inPage));
    ReadExactly(dump_, FileOffsetOfPage(at / geometry_.PageDataSize) + inPage,
                out.subspan(done, piece));
    done += piece;
  }
}

// The stream as the move leaves it, before any write: three stretches inside the move (the
// inserted bytes, the old bytes that follow them, erased flash) and the old bytes outside it.
void DumpRewrite::MovedData(std::int64_t streamOffset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::int64_t at = streamOffset + static_cast<std::int64_t>(done);
    std::span<std::uint8_t> rest = out.subspan(done);
    // No move, or the rest lies wholly outside it: the old bytes serve as they are.
    if (!move_ || at >= move_->end || at + static_cast<std::int64_t>(rest.size()) <= move_->start) {
      ReadOldData(at, rest);
      return;
    }
    // Old bytes up to the move's start, then the move's stretches on the next pass.
    if (at < move_->start) {
      const auto piece = static_cast<std::size_t>(move_->start - at);
      ReadOldData(at, rest.first(piece));
      done += piece;
      continue;
    }
    const std::int64_t inMove = at - move_->start;
    const auto insertedSize = static_cast<std::int64_t>(move_->inserted.size());
    const std::int64_t oldSize = move_->oldEnd - move_->oldResume;
    std::size_t piece = 0;
    if (inMove < insertedSize) {
      piece = static_cast<std::size_t>(
          std::min<std::int64_t>(insertedSize - inMove, static_cast<std::int64_t>(rest.size())));
      std::memcpy(rest.data(), move_->inserted.data() + inMove, piece);
    } else if (inMove < insertedSize + oldSize) {
      const std::int64_t inOld = inMove - insertedSize;
      piece = static_cast<std::size_t>(
          std::min<std::int64_t>(oldSize - inOld, static_cast<std::int64_t>(rest.size())));
      ReadOldData(move_->oldResume + inOld, rest.first(piece));
    } else {
      piece = static_cast<std::size_t>(
          std::min<std::int64_t>(move_->end - at, static_cast<std::int64_t>(rest.size())));
      std::fill_n(rest.begin(), piece, std::uint8_t{0xFF});
    }
    done += piece;
  }
}

void DumpRewrite::ReadData(std::int64_t streamOffset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::int64_t at = streamOffset + static_cast<std::int64_t>(done);
    const std::int64_t inPage = at % geometry_.PageDataSize;
    const std::size_t piece = std::min<std::size_t>(
        out.size() - done, static_cast<std::size_t>(geometry_.PageDataSize - inPage));
    // A written page wins over the moved view.
    const auto written = written_.find(at / geometry_.PageDataSize);
    if (written != written_.end()) {
      std::memcpy(out.data() + done, written->second.data() + inPage, piece);
    } else {
      MovedData(at, out.subspan(done, piece));
    }
    done += piece;
  }
}

std::vector<std::uint8_t>& DumpRewrite::PageData(std::int64_t page) {
  auto [place, added] = written_.try_emplace(page);
  // Only a page seen for the first time is seeded; later writes edit the same copy.
  if (added) {
    place->second.resize(static_cast<std::size_t>(geometry_.PageDataSize));
    MovedData(page * geometry_.PageDataSize, place->second);
  }
  return place->second;
}

bool DumpRewrite::Moves(std::int64_t page) const {
  // From the page holding the move's start through the last page that begins before its end; bytes
  // of the first page before start read as old data.
  return move_ && page >= move_->start / geometry_.PageDataSize &&
         page * geometry_.PageDataSize < move_->end;
}

std::vector<std::int64_t> DumpRewrite::WrittenPages() const {
  std::vector<std::int64_t> pages;
  if (move_) {
    for (std::int64_t page = move_->start / geometry_.PageDataSize;
         page * geometry_.PageDataSize < move_->end; ++page) {
      pages.push_back(page);
    }
  }
  for (const auto& [page, data] : written_) {
    // Pages in the move are already listed; this keeps them from showing twice.
    if (!Moves(page)) {
      pages.push_back(page);
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

void DumpRewrite::WriteNewDump(
    const SpareRule& rule, const BlockWriter& write,
    const std::function<void(std::int64_t done, std::int64_t total)>& progress) const {
  const std::int64_t pageSize = geometry_.PageSize;
  const auto dataSize = static_cast<std::size_t>(geometry_.PageDataSize);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(PagesPerBlock * pageSize));
  std::vector<std::uint8_t> data(dataSize);
  for (std::int64_t offset = 0; offset < dump_.size; offset += PagesPerBlock * pageSize) {
    const auto count =
        static_cast<std::size_t>(std::min(PagesPerBlock * pageSize, dump_.size - offset));
    std::span<std::uint8_t> bytes(block.data(), count);
    ReadExactly(dump_, offset, bytes);
    // Whole pages only; a partial page at the dump's end goes out as it was read.
    for (std::size_t at = 0; at + static_cast<std::size_t>(pageSize) <= count;
         at += static_cast<std::size_t>(pageSize)) {
      const std::int64_t page = (offset + static_cast<std::int64_t>(at)) / pageSize;
      const auto written = written_.find(page);
      // Pages neither written nor moved keep the bytes read from the dump.
      if (written == written_.end() && !Moves(page)) {
        continue;
      }
      std::span<std::uint8_t> pageBytes = bytes.subspan(at, static_cast<std::size_t>(pageSize));
      if (written != written_.end()) {
        std::copy(written->second.begin(), written->second.end(), data.begin());
      } else {
        MovedData(page * geometry_.PageDataSize, data);
      }
      // pageBytes views block, so whatever WriteIntoPage puts there goes out with the block.
      WriteIntoPage(pageBytes, dataSize, 0, data, rule);
    }
    // Every block goes to write, changed or not, so the writer receives the whole new dump in
    // order.
    write(bytes);
    if (progress) {
      progress(offset + static_cast<std::int64_t>(count), dump_.size);
    }
  }
}
