#pragma once

#include <cstdint>
#include <span>

// The Unicode data that IDNA processing reads: the IDNA Mapping Table of UTS #46 and, from the
// Unicode Character Database of the same version, the properties that its validity criteria and
// NFC need. unicode_tables.cpp defines them; tools/idna-tables/generate.py writes that file, and
// unicode_properties.h looks code points up in them.

namespace larkpost::url::unicode_tables {

// A property's value for every code point from `first` up to the next run's `first`. A table's
// runs ascend from U+0000, so the run of a code point is the last one that starts at or before it.
template <typename Value>
struct Run {
  char32_t first;
  Value value;
};

enum class IdnaStatus : std::uint8_t { kValid, kMapped, kDeviation, kIgnored, kDisallowed };

// A run of the IDNA Mapping Table. Every code point of a mapped run maps to the same
// `mapping_size` code points at `mapping_offset` in kIdnaMappings.
struct IdnaValue {
  IdnaStatus status;
  std::uint8_t mapping_size;
  std::uint16_t mapping_offset;
};

enum class BidiClass : std::uint8_t {
  kL,
  kR,
  kAL,
  kEN,
  kES,
  kET,
  kAN,
  kCS,
  kNSM,
  kBN,
  kB,
  kS,
  kWS,
  kON,
  kLRE,
  kLRO,
  kRLE,
  kRLO,
  kPDF,
  kLRI,
  kRLI,
  kFSI,
  kPDI,
};

enum class JoiningType : std::uint8_t {
  kNonJoining,
  kJoinCausing,
  kDualJoining,
  kLeftJoining,
  kRightJoining,
  kTransparent,
};

// The full canonical decomposition of `code_point`: `size` code points at `offset` in
// kDecompositionMappings. Hangul syllables have none here; they decompose arithmetically.
struct Decomposition {
  char32_t code_point;
  std::uint8_t size;
  std::uint16_t offset;
};

// A primary composite and the pair of its canonical decomposition.
struct Composition {
  char32_t first;
  char32_t second;
  char32_t composite;
};

extern const std::span<const Run<IdnaValue>> kIdnaMappingTable;
extern const std::span<const char32_t> kIdnaMappings;
extern const std::span<const Run<BidiClass>> kBidiClasses;
extern const std::span<const Run<JoiningType>> kJoiningTypes;
extern const std::span<const Run<std::uint8_t>> kCombiningClasses;
// General_Category=Mark (Mn, Mc and Me).
extern const std::span<const Run<bool>> kMarks;
// Sorted by code point.
extern const std::span<const Decomposition> kDecompositions;
extern const std::span<const char32_t> kDecompositionMappings;
// Sorted by `first`, then `second`.
extern const std::span<const Composition> kCompositions;

}  // namespace larkpost::url::unicode_tables
