// Portuguese (Portugal and Brazil): the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "pt", "primeiro nome|nome próprio"},
    {C::FamilyName, O::None, false, "pt", "sobrenome|último nome"},
    {C::FullName, O::None, false, "pt",
     "nome completo|nome de exibição|nome exibido|apresentar como"},
    {C::MiddleName, O::None, false, "pt", "segundo nome|nome do meio|outros nomes/apelidos"},
    {C::NamePrefix, O::None, false, "pt", "tratamento|prefixo"},
    {C::NameSuffix, O::None, false, "pt", "sufixo"},
    {C::Nickname, O::None, false, "pt", "alcunha"},
    {C::Apelido, O::None, false, "pt", "apelido"},

    // ---- Work.
    {C::Company, O::None, false, "pt", "companhia|organização"},
    {C::Department, O::None, false, "pt", "setor"},
    {C::JobTitle, O::None, false, "pt", "função|profissão"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "pt",
     "telefone|rdis|radiotelefone|radiofone|tel. de resposta|retorno de chamada|telefone do carro"},
    {C::Phone, O::Work, false, "pt", "telefone comercial"},
    {C::Mobile, O::None, false, "pt", "telemóvel"},
    {C::Pager, O::None, false, "pt", "bip"},
    {C::Email, O::None, false, "pt", "correio|correio eletrônico|correio electrónico"},

    // ---- Addresses.
    {C::Street, O::None, false, "pt", "rua|endereço|morada|logradouro"},
    {C::City, O::None, false, "pt", "cidade|localidade"},
    {C::State, O::None, false, "pt", "província|distrito|região"},
    {C::PostalCode, O::None, false, "pt", "cep"},

    // ---- The rest.
    {C::Note, O::None, false, "pt", "observações|comentários|anotações|notas"},
    {C::Birthday, O::None, false, "pt",
     "data de nascimento|ano de nascimento|mês de nascimento|dia de nascimento|nascimento"},
    {C::WebPage, O::None, false, "pt", "site|página na web|página da web"},
    {C::Anniversary, O::None, false, "pt", "datas especiais"},
    {C::Custom, O::None, false, "pt", "utilizador"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "pt", "trabalho"},
    {C::None, O::Work, false, "pt",
     "comercial|profissional|escritório|da empresa|local de trabalho"},
    {C::None, O::Home, false, "pt", "residencial|pessoal|residência"},
    // Brazil's program writes it for the private flag, Spain's for the home
    // phone: the header decides.
    {C::Particular, O::Home, true, "pt", "particular"},
    {C::Phone, O::Other, true, "pt", "outro"},
    {C::None, O::Other, false, "pt", "outra"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "pt", "tipo de correio electrónico|tipo de email"},
    {C::EmailName, O::None, false, "pt",
     "nome a apresentar para o correio electrónico|nome para exibição do email"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "pt", "do|da|primário|primária|secundário|secundária"},
};

}  // namespace

std::span<const VocabularyRow> portuguese() { return kRows; }

}  // namespace csv::languages
