// One file a language: the words its exporters write in their column names,
// as rows of the vocabulary. Adding a language is a file here, its function
// below, its row in kLanguages (vocabulary.cpp) and its export header in
// tests/headers/.
#pragma once

#include <span>

#include "csv/vocabulary.hpp"  // VocabularyRow, Concept, Owner

namespace csv::languages {

std::span<const VocabularyRow> english();
std::span<const VocabularyRow> german();
std::span<const VocabularyRow> french();
std::span<const VocabularyRow> spanish();
std::span<const VocabularyRow> italian();
std::span<const VocabularyRow> dutch();
std::span<const VocabularyRow> portuguese();
std::span<const VocabularyRow> swedish();
std::span<const VocabularyRow> danish();
std::span<const VocabularyRow> norwegian();
std::span<const VocabularyRow> finnish();
std::span<const VocabularyRow> icelandic();
std::span<const VocabularyRow> catalan();

}  // namespace csv::languages
