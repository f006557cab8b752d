// Spanish: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "es", "nombre de pila|primer nombre"},
    {C::FamilyName, O::None, false, "es", "apellido|apellidos|primer apellido"},
    {C::FullName, O::None, false, "es", "nombre completo|nombre mostrado|archivar como"},
    {C::BareName, O::None, false, "es", "nombre"},
    {C::MiddleName, O::None, false, "es", "segundo nombre"},
    {C::NamePrefix, O::None, false, "es", "tratamiento|prefijo"},
    {C::NameSuffix, O::None, false, "es", "sufijo"},
    {C::Nickname, O::None, false, "es", "apodo|sobrenombre"},
    {C::Title, O::None, false, "es", "título"},

    // ---- Work.
    {C::Company, O::None, false, "es", "compañía|empresa|organización"},
    {C::Department, O::None, false, "es", "departamento"},
    {C::JobTitle, O::None, false, "es", "puesto|cargo|profesión"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "es", "teléfono|devolución de llamada|radioteléfono|teletipo"},
    {C::Phone, O::Work, false, "es", "centralita|centralita de la organización"},
    {C::Mobile, O::None, false, "es", "móvil|celular"},
    {C::Pager, O::None, false, "es", "buscapersonas|localizador"},
    {C::Email, O::None, false, "es", "correo|correo electrónico"},

    // ---- Addresses.
    {C::Street, O::None, false, "es", "calle|dirección"},
    {C::City, O::None, false, "es", "ciudad|localidad|población"},
    {C::State, O::None, false, "es", "provincia|estado|región"},
    {C::PostalCode, O::None, false, "es", "código postal"},
    {C::Country, O::None, false, "es", "país"},

    // ---- The rest.
    {C::Note, O::None, false, "es", "notas|comentarios|observaciones"},
    {C::Category, O::None, false, "es", "categoría|categorías|grupo|grupos"},
    {C::Birthday, O::None, false, "es",
     "cumpleaños|fecha de nacimiento|año de nacimiento|mes de nacimiento|día de nacimiento"},
    {C::Anniversary, O::None, false, "es", "aniversario"},
    {C::WebPage, O::None, false, "es", "página web|sitio web"},
    {C::Custom, O::None, false, "es", "personalizado|usuario"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "es", "trabajo"},
    {C::None, O::Work, false, "es", "oficina|laboral"},
    {C::Phone, O::Home, true, "es", "casa"},
    {C::Private, O::Home, true, "es", "privado"},
    {C::None, O::Home, false, "es", "domicilio|residencia|donde vive"},
    {C::Phone, O::Other, true, "es", "otro"},
    {C::None, O::Other, false, "es", "otra"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "es", "tipo de correo electrónico"},
    {C::EmailName, O::None, false, "es", "nombre de pantalla de correo electrónico"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "es", "de|del|la|el|o|principal|secundario|secundaria|número"},
};

}  // namespace

std::span<const VocabularyRow> spanish() { return kRows; }

}  // namespace csv::languages
