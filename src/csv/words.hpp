// Reading a column name by its words: folded (Unicode case folding, accents
// stripped), split at spaces and punctuation, and looked up phrase by phrase
// in the vocabulary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contact.hpp"
#include "csv/vocabulary.hpp"

namespace csv {

// What a name says: its concept, whose it is, and the number it carries
// ("Telefon geschäftlich 2").
struct Reading {
  Concept what = Concept::None;
  Owner owner = Owner::None;
  std::uint32_t ordinal = 0;
  bool operator==(const Reading&) const = default;
};

// The vocabulary's phrases, folded, ready to look names up in. Built once
// for a header analysis.
class Vocabulary {
 public:
  Vocabulary();
  // How a name (UTF-8) reads: nothing unless every word of it is known and
  // one of them names a concept.
  std::optional<Reading> read(std::string_view name) const;

  struct Meaning {
    Concept what = Concept::None;
    Owner owner = Owner::None;
    bool alone = false;
    bool operator==(const Meaning&) const = default;
  };
  // Phrases that two rows give different meanings; none in a sound table.
  const std::vector<std::string>& conflicts() const { return conflicts_; }

 private:
  std::unordered_map<std::string, Meaning> phrases_;
  // For each word that begins a phrase, the most words of those phrases.
  std::unordered_map<std::string, std::size_t> longest_from_;
  std::vector<std::string> conflicts_;
};

// A text folded for comparison: NFKD, case folded, marks dropped; empty if
// it is not UTF-8.
std::string fold(std::string_view utf8);

// A name with its words written together marked apart: "firstName" and
// "ZIPCode" come back as "first Name" and "ZIP Code"; a name all in capitals
// ("FNAME", "MEMBER_RATING") keeps its words as they are.
std::string spaced_at_case(std::string_view utf8);

// The words of a folded text: runs of letters, and runs of digits.
std::vector<std::string> split_words(std::string_view folded);

bool is_utf8(std::string_view text);

using contact::utf8_from_windows_1252;

}  // namespace csv
