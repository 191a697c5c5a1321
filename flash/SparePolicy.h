#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "EccDetection.h"

// What a run that writes pages does with their spare bytes, as the user asks for it.
enum class SparePolicy {
  Keep,  // the page keeps its old spare bytes
  Ff,    // the spare bytes become 0xFF
  Auto,  // the codes of the new data where the dump carries codes, otherwise as Keep
};

// The policy of a name as the command line takes it ("auto", "keep", "ff"), or none.
std::optional<SparePolicy> SparePolicyNamed(std::string_view name);
std::string_view NameOf(SparePolicy policy);

// What every page a run writes does with its spare bytes, settled once for the run from the
// policy and what detection found, so that the run can also say what it did.
struct SpareRule {
  enum class Action { KeepOld, FillFF, WriteEcc };
  Action action = Action::KeepOld;
  EccPlace place;  // where the codes go, for WriteEcc
};

SpareRule ChooseSpareRule(SparePolicy policy, const std::optional<EccPlace>& detected);

// The spare run of a written page: spare holds its old bytes and receives the new ones, given
// the page's new data run. With WriteEcc only the bytes of the codes change; the other spare
// bytes (a bad-block mark, a file system's tags) stay. Throws std::invalid_argument when the
// codes do not fit the spare run or the data run is not a whole number of 256-byte blocks.
void UpdateSpare(const SpareRule& rule, std::span<const std::uint8_t> data,
                 std::span<std::uint8_t> spare);

// Writes bytes into a page as the dump holds it (data run, then spare run) from dataOffset of its
// data run on, then gives its spare run what the rule says for the page's new data. The one way
// a page is written: a page this is not called for keeps every byte, spare bytes included.
// Throws std::invalid_argument when the bytes do not fit the data run.
void WriteIntoPage(std::span<std::uint8_t> page, std::size_t dataSize, std::size_t dataOffset,
                   std::span<const std::uint8_t> bytes, const SpareRule& rule);
