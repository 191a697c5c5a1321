/*
 * Renders list entries as text: directory-table entries show offset, size and name;
 * allocation-table entries show first cluster and offset, and add the name only once named.
 */
#include "DumpEntry.h"

#include "QorSysLib.h"

namespace {

std::string Hex(std::int64_t value, std::uint8_t digits) {
  return HexText64(static_cast<std::uint64_t>(value), digits);
}

}  // namespace

std::string DumpEntry::LineText() const {
  if (kind == DumpKind::DirectoryTable) {
    return "[ " + Hex(fileOffset, 8) + " - " + Hex(size, 6) + " ] " + name;
  }
  std::string line = "[ " + Hex(firstCluster, 6) + " - " + Hex(fileOffset, 8) + " ]";
  if (named) {
    line += " - " + name;
  }
  return line;
}

std::string DumpEntry::KeyText() const {
  return kind == DumpKind::DirectoryTable ? Hex(fileOffset, 8) : Hex(firstCluster, 6);
}
