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
std::span<const VocabularyRow> catalan();
std::span<const VocabularyRow> italian();
std::span<const VocabularyRow> portuguese();
std::span<const VocabularyRow> dutch();
std::span<const VocabularyRow> swedish();
std::span<const VocabularyRow> danish();
std::span<const VocabularyRow> norwegian();
std::span<const VocabularyRow> finnish();
std::span<const VocabularyRow> icelandic();
std::span<const VocabularyRow> estonian();
std::span<const VocabularyRow> latvian();
std::span<const VocabularyRow> lithuanian();
std::span<const VocabularyRow> polish();
std::span<const VocabularyRow> czech();
std::span<const VocabularyRow> slovak();
std::span<const VocabularyRow> hungarian();
std::span<const VocabularyRow> romanian();
std::span<const VocabularyRow> croatian();
std::span<const VocabularyRow> slovenian();
std::span<const VocabularyRow> serbian();
std::span<const VocabularyRow> bulgarian();
std::span<const VocabularyRow> greek();
std::span<const VocabularyRow> turkish();
std::span<const VocabularyRow> russian();
std::span<const VocabularyRow> ukrainian();
std::span<const VocabularyRow> hebrew();
std::span<const VocabularyRow> arabic();
std::span<const VocabularyRow> japanese();
std::span<const VocabularyRow> chinese();
std::span<const VocabularyRow> korean();

}  // namespace csv::languages
