/*
 * Converts spare policies to and from their command-line names through one table. It settles a
 * SpareRule once from the policy and the detected ECC place. WriteIntoPage copies new bytes into a
 * page's data run and then lets UpdateSpare rewrite the spare run for the new data.
 */
#include "SparePolicy.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

struct NamedPolicy {
  std::string_view name;
  SparePolicy policy;
};

// Both look-ups scan this table, and each name and each policy appears once.
constexpr std::array<NamedPolicy, 3> kPolicyNames = {{
    {"auto", SparePolicy::Auto},
    {"keep", SparePolicy::Keep},
    {"ff", SparePolicy::Ff},
}};

}  // namespace

std::optional<SparePolicy> SparePolicyNamed(std::string_view name) {
  for (const NamedPolicy& named : kPolicyNames) {
    if (named.name == name) {
      return named.policy;
    }
  }
  return std::nullopt;
}

std::string_view NameOf(SparePolicy policy) {
  for (const NamedPolicy& named : kPolicyNames) {
    if (named.policy == policy) {
      return named.name;
    }
  }
  return {};
}

// Keep, and Auto without a detected place, both end as KeepOld; Ff ignores detection.
SpareRule ChooseSpareRule(SparePolicy policy, const std::optional<EccPlace>& detected) {
  switch (policy) {
    case SparePolicy::Ff:
      return {SpareRule::Action::FillFF, {}};
    case SparePolicy::Auto:
      if (detected) {
        return {SpareRule::Action::WriteEcc, *detected};
      }
      return {SpareRule::Action::KeepOld, {}};
    case SparePolicy::Keep:
      break;
  }
  return {SpareRule::Action::KeepOld, {}};
}

void UpdateSpare(const SpareRule& rule, std::span<const std::uint8_t> data,
                 std::span<std::uint8_t> spare) {
  switch (rule.action) {
    case SpareRule::Action::KeepOld:
      return;
    case SpareRule::Action::FillFF:
      std::fill(spare.begin(), spare.end(), 0xFF);
      return;
    case SpareRule::Action::WriteEcc: {
      // Three code bytes per 256-byte block: a 2048-byte data run needs 8 × 3 = 24 bytes.
      const std::size_t codeBytes = data.size() / EccBlockSize * EccCodeSize;
      // The offset is tested first so that the subtraction cannot wrap.
      if (rule.place.spareOffset > spare.size() ||
          spare.size() - rule.place.spareOffset < codeBytes) {
        throw std::invalid_argument("the Hamming codes do not fit the spare run");
      }
      HammingCodes(data, rule.place.order, spare.subspan(rule.place.spareOffset, codeBytes));
      return;
    }
  }
}

void WriteIntoPage(std::span<std::uint8_t> page, std::size_t dataSize, std::size_t dataOffset,
                   std::span<const std::uint8_t> bytes, const SpareRule& rule) {
  // The checks run in this order so that neither unsigned subtraction can wrap.
  if (dataSize > page.size() || dataOffset > dataSize || bytes.size() > dataSize - dataOffset) {
    throw std::invalid_argument("the bytes do not fit the page's data run");
  }
  std::copy(bytes.begin(), bytes.end(), page.begin() + static_cast<std::ptrdiff_t>(dataOffset));
  // The copy comes first so that any codes are computed over the new data; the spare run is
  // everything after dataSize.
  UpdateSpare(rule, page.first(dataSize), page.subspan(dataSize));
}
