/*
 * Answers each property query with a binary search in a sorted table. Properties that every code
 * point has are stored as runs and go through value_of, which always finds a value. Decompositions
 * and compositions are sparse, so those look-ups must also confirm an exact match. Returned views
 * point into the tables and copy nothing.
 */
#include "core/url/unicode_properties.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace larkpost::url {

namespace {

using unicode_tables::Run;

// Finds the first run that starts after the code point and steps back one. With runs starting at
// 0, 0x41 and 0x5B, 0x41 finds 0x5B and so reads the run at 0x41. The table must begin with a run
// at 0, or there may be nothing to step back to; past the last start, the last run answers.
template <typename Value>
Value value_of(std::span<const Run<Value>> runs, char32_t code_point) {
  const auto after =
      std::upper_bound(runs.begin(), runs.end(), code_point,
                       [](char32_t wanted, const Run<Value>& run) { return wanted < run.first; });
  return std::prev(after)->value;
}

}  // namespace

IdnaMapping idna_mapping(char32_t code_point) {
  const unicode_tables::IdnaValue value = value_of(unicode_tables::kIdnaMappingTable, code_point);
  // The offset is indexed even when the size is 0, so it must lie inside kIdnaMappings for every
  // run.
  return {value.status, std::u32string_view(&unicode_tables::kIdnaMappings[value.mapping_offset],
                                            value.mapping_size)};
}

BidiClass bidi_class(char32_t code_point) {
  return value_of(unicode_tables::kBidiClasses, code_point);
}

JoiningType joining_type(char32_t code_point) {
  return value_of(unicode_tables::kJoiningTypes, code_point);
}

std::uint8_t canonical_combining_class(char32_t code_point) {
  return value_of(unicode_tables::kCombiningClasses, code_point);
}

bool is_mark(char32_t code_point) {
  return value_of(unicode_tables::kMarks, code_point);
}

std::u32string_view canonical_decomposition(char32_t code_point) {
  const std::span<const unicode_tables::Decomposition> table = unicode_tables::kDecompositions;
  const auto entry = std::lower_bound(table.begin(), table.end(), code_point,
                                      [](const unicode_tables::Decomposition& d, char32_t wanted) {
                                        return d.code_point < wanted;
                                      });
  // lower_bound stops at the next higher entry when the code point is absent.
  if (entry == table.end() || entry->code_point != code_point) {
    return {};
  }
  return {&unicode_tables::kDecompositionMappings[entry->offset], entry->size};
}

std::optional<char32_t> primary_composite(char32_t first, char32_t second) {
  const std::span<const unicode_tables::Composition> table = unicode_tables::kCompositions;
  const auto entry = std::lower_bound(
      table.begin(), table.end(), std::pair(first, second),
      [](const unicode_tables::Composition& c, const std::pair<char32_t, char32_t>& wanted) {
        // Pairs compare by first, then second, which has to match the table's sort order.
        return std::pair(c.first, c.second) < wanted;
      });
  if (entry == table.end() || entry->first != first || entry->second != second) {
    return std::nullopt;
  }
  return entry->composite;
}

}  // namespace larkpost::url
