// The vocabulary of column names: one row per concept (or owner) and
// language. Adding a language or an exporter's spelling is adding words to
// rows; words are compared folded (case, accents and punctuation do not
// matter), a phrase word by word.
#include "csv/vocabulary.hpp"

#include <array>

namespace csv {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "en", "first|given|forename|first name|given name"},
    {C::GivenName, O::None, false, "de", "vorname|rufname"},
    {C::GivenName, O::None, false, "fr", "prénom"},
    {C::GivenName, O::None, false, "es", "nombre de pila|primer nombre"},
    {C::GivenName, O::None, false, "it", "nome di battesimo|primo nome"},
    {C::GivenName, O::None, false, "nl", "voornaam|roepnaam"},
    {C::GivenName, O::None, false, "pt", "primeiro nome|nome próprio"},

    {C::FamilyName, O::None, false, "en", "last|surname|family name|last name"},
    {C::FamilyName, O::None, false, "de", "nachname|familienname|zuname"},
    {C::FamilyName, O::None, false, "fr", "nom de famille"},
    {C::FamilyName, O::None, false, "es", "apellido|apellidos|primer apellido"},
    {C::FamilyName, O::None, false, "it", "cognome"},
    {C::FamilyName, O::None, false, "nl", "achternaam|familienaam"},
    {C::FamilyName, O::None, false, "pt", "sobrenome|último nome"},

    {C::FullName, O::None, false, "en", "full name|display name|file as|contact name"},
    {C::FullName, O::None, false, "de", "anzeigename|vollständiger name|speichern unter"},
    {C::FullName, O::None, false, "fr", "nom complet|nom à afficher|classer sous"},
    {C::FullName, O::None, false, "es", "nombre completo|nombre mostrado|archivar como"},
    {C::FullName, O::None, false, "it", "nome completo|nome visualizzato"},
    {C::FullName, O::None, false, "nl", "volledige naam|weergavenaam"},
    {C::FullName, O::None, false, "pt", "nome completo|nome de exibição"},

    {C::BareName, O::None, false, "en", "name"},
    {C::BareName, O::None, false, "fr", "nom"},
    {C::BareName, O::None, false, "es", "nombre"},
    {C::BareName, O::None, false, "it", "nome"},
    {C::BareName, O::None, false, "nl", "naam"},

    {C::MiddleName, O::None, false, "en", "middle|middle name|additional name|second name"},
    {C::MiddleName, O::None, false, "de", "weitere vornamen|zweiter vorname"},
    {C::MiddleName, O::None, false, "fr", "deuxième prénom|second prénom"},
    {C::MiddleName, O::None, false, "es", "segundo nombre"},
    {C::MiddleName, O::None, false, "it", "secondo nome"},
    {C::MiddleName, O::None, false, "nl", "tussenvoegsel|tweede voornaam"},
    {C::MiddleName, O::None, false, "pt", "segundo nome|nome do meio"},

    {C::NamePrefix, O::None, false, "en", "prefix|name prefix|salutation|honorific"},
    {C::NamePrefix, O::None, false, "de", "anrede|präfix"},
    {C::NamePrefix, O::None, false, "fr", "civilité|préfixe"},
    {C::NamePrefix, O::None, false, "es", "tratamiento|prefijo"},
    {C::NamePrefix, O::None, false, "it", "prefisso"},
    {C::NamePrefix, O::None, false, "nl", "aanhef|voorvoegsel"},
    {C::NamePrefix, O::None, false, "pt", "tratamento|prefixo"},

    {C::NameSuffix, O::None, false, "en", "suffix|name suffix"},
    {C::NameSuffix, O::None, false, "de", "namenszusatz"},
    {C::NameSuffix, O::None, false, "fr", "suffixe"},
    {C::NameSuffix, O::None, false, "es", "sufijo"},
    {C::NameSuffix, O::None, false, "it", "suffisso"},
    {C::NameSuffix, O::None, false, "nl", "achtervoegsel"},
    {C::NameSuffix, O::None, false, "pt", "sufixo"},

    {C::Nickname, O::None, false, "en", "nickname|nick name|nick"},
    {C::Nickname, O::None, false, "de", "spitzname"},
    {C::Nickname, O::None, false, "fr", "surnom"},
    {C::Nickname, O::None, false, "es", "apodo|sobrenombre"},
    {C::Nickname, O::None, false, "it", "soprannome"},
    {C::Nickname, O::None, false, "nl", "bijnaam"},
    {C::Nickname, O::None, false, "pt", "apelido|alcunha"},

    {C::Title, O::None, false, "en", "title"},
    {C::Title, O::None, false, "de", "titel"},
    {C::Title, O::None, false, "fr", "titre"},
    {C::Title, O::None, false, "es", "título"},
    {C::Title, O::None, false, "it", "titolo"},

    // ---- Work.
    {C::Company, O::None, false, "en",
     "company|organization|organisation|employer|business name|"
     "company name|account name"},
    {C::Company, O::None, false, "de", "firma|unternehmen|organisation|arbeitgeber"},
    {C::Company, O::None, false, "fr", "société|entreprise|organisation|organisme|compagnie"},
    {C::Company, O::None, false, "es", "compañía|empresa|organización"},
    {C::Company, O::None, false, "it", "società|azienda|organizzazione|ditta"},
    {C::Company, O::None, false, "nl", "bedrijf|organisatie|onderneming"},
    {C::Company, O::None, false, "pt", "companhia|organização"},

    {C::Department, O::None, false, "en", "department|dept|division"},
    {C::Department, O::None, false, "de", "abteilung"},
    {C::Department, O::None, false, "fr", "service"},
    {C::Department, O::None, false, "es", "departamento"},
    {C::Department, O::None, false, "it", "reparto|ufficio di appartenenza"},
    {C::Department, O::None, false, "nl", "afdeling"},
    {C::Department, O::None, false, "pt", "setor"},

    {C::JobTitle, O::None, false, "en", "job title|position|job|role|occupation|profession"},
    {C::JobTitle, O::None, false, "de", "position|arbeitstitel|berufsbezeichnung|beruf|funktion"},
    {C::JobTitle, O::None, false, "fr", "fonction|poste|profession"},
    {C::JobTitle, O::None, false, "es", "puesto|cargo|profesión"},
    {C::JobTitle, O::None, false, "it", "posizione|qualifica|ruolo|mansione|professione"},
    {C::JobTitle, O::None, false, "nl", "functie|werkfunctie|beroep"},
    {C::JobTitle, O::None, false, "pt", "função|profissão"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "en", "phone|telephone|tel|phone number|voice"},
    {C::Phone, O::None, false, "de", "telefon|telefonnummer|rufnummer|haupttelefon"},
    {C::Phone, O::None, false, "fr", "téléphone|tél"},
    {C::Phone, O::None, false, "es", "teléfono"},
    {C::Phone, O::None, false, "it", "telefono"},
    {C::Phone, O::None, false, "nl", "telefoon|telefoonnummer"},
    {C::Phone, O::None, false, "pt", "telefone"},
    {C::Phone, O::Work, false, "de", "autotelefon"},
    {C::Phone, O::Work, false, "pt", "telefone comercial"},

    {C::Mobile, O::None, false, "en", "mobile|cell|cellular|mobile phone|cell phone"},
    {C::Mobile, O::None, false, "de", "mobil|mobiltelefon|handy|mobilnummer"},
    {C::Mobile, O::None, false, "fr", "portable|mobile"},
    {C::Mobile, O::None, false, "es", "móvil|celular"},
    {C::Mobile, O::None, false, "it", "cellulare"},
    {C::Mobile, O::None, false, "nl", "mobiel|gsm"},
    {C::Mobile, O::None, false, "pt", "telemóvel"},

    {C::Fax, O::None, false, "en", "fax|facsimile"},
    {C::Fax, O::None, false, "de", "telefax|faxnummer"},
    {C::Fax, O::None, false, "fr", "télécopie"},
    {C::Fax, O::None, false, "nl", "faxnummer"},

    {C::Pager, O::None, false, "en", "pager|beeper"},
    {C::Pager, O::None, false, "de", "piepser"},
    {C::Pager, O::None, false, "fr", "radiomessagerie|récepteur de radiomessagerie"},
    {C::Pager, O::None, false, "es", "buscapersonas|localizador"},
    {C::Pager, O::None, false, "it", "cercapersone"},
    {C::Pager, O::None, false, "nl", "pieper|piepernummer|semafoon"},
    {C::Pager, O::None, false, "pt", "bip"},

    {C::Email, O::None, false, "en", "email|e-mail|mail|email address|e-mail address"},
    {C::Email, O::None, false, "de", "e-mail-adresse"},
    {C::Email, O::None, false, "fr", "courriel|messagerie|adresse électronique"},
    {C::Email, O::None, false, "es", "correo|correo electrónico"},
    {C::Email, O::None, false, "it", "posta elettronica"},
    {C::Email, O::None, false, "nl", "e-mailadres|mailadres"},
    {C::Email, O::None, false, "pt", "correio eletrônico|correio electrónico"},

    // ---- Addresses.
    {C::Street, O::None, false, "en", "street|address|street address|address line"},
    {C::Street, O::None, false, "de", "straße|adresse|anschrift"},
    {C::Street, O::None, false, "fr", "rue|adresse"},
    {C::Street, O::None, false, "es", "calle|dirección"},
    {C::Street, O::None, false, "it", "via|indirizzo"},
    {C::Street, O::None, false, "nl", "straat|adres"},
    {C::Street, O::None, false, "pt", "rua|endereço|morada|logradouro"},
    {C::Street, O::Work, false, "nl", "werkadres"},

    {C::City, O::None, false, "en", "city|town|locality"},
    {C::City, O::None, false, "de", "ort|stadt|wohnort"},
    {C::City, O::None, false, "fr", "ville|localité"},
    {C::City, O::None, false, "es", "ciudad|localidad|población"},
    {C::City, O::None, false, "it", "città|località|comune"},
    {C::City, O::None, false, "nl", "plaats|woonplaats|stad"},
    {C::City, O::None, false, "pt", "cidade"},
    {C::City, O::Work, false, "nl", "werklocatie|werkplaats"},

    {C::State, O::None, false, "en", "state|region|province|county"},
    {C::State, O::None, false, "de", "bundesland|kanton"},
    {C::State, O::None, false, "fr", "région|dép|département|état"},
    {C::State, O::None, false, "es", "provincia|estado|región"},
    {C::State, O::None, false, "it", "regione"},
    {C::State, O::None, false, "nl", "provincie|regio"},
    {C::State, O::None, false, "pt", "província|distrito"},
    {C::State, O::Work, false, "nl", "werkprovincie"},

    {C::PostalCode, O::None, false, "en", "zip|zip code|zipcode|postcode|post code|postal code"},
    {C::PostalCode, O::None, false, "de", "plz|postleitzahl"},
    {C::PostalCode, O::None, false, "fr", "code postal|cp"},
    {C::PostalCode, O::None, false, "es", "código postal"},
    {C::PostalCode, O::None, false, "it", "cap|codice postale"},
    {C::PostalCode, O::None, false, "pt", "cep"},
    {C::PostalCode, O::Work, false, "nl", "werkpostcode"},

    {C::Country, O::None, false, "en", "country|nation"},
    {C::Country, O::None, false, "de", "land|staat"},
    {C::Country, O::None, false, "fr", "pays"},
    {C::Country, O::None, false, "es", "país"},
    {C::Country, O::None, false, "it", "paese|nazione"},
    {C::Country, O::Work, false, "nl", "werkland"},

    // ---- The rest.
    {C::Note, O::None, false, "en", "note|notes|comment|comments|remarks|memo|description"},
    {C::Note, O::None, false, "de", "notiz|notizen|bemerkung|bemerkungen|anmerkungen|kommentar"},
    {C::Note, O::None, false, "fr", "remarques|commentaire|commentaires"},
    {C::Note, O::None, false, "es", "notas|comentarios|observaciones"},
    {C::Note, O::None, false, "it", "commenti|osservazioni|annotazioni"},
    {C::Note, O::None, false, "nl", "notitie|notities|opmerkingen|aantekeningen"},
    {C::Note, O::None, false, "pt", "observações|comentários"},

    {C::Category, O::None, false, "en", "category|categories|group|groups|labels|group membership"},
    {C::Category, O::None, false, "de", "kategorie|kategorien|gruppe|gruppen"},
    {C::Category, O::None, false, "fr", "catégorie|catégories|groupe|groupes"},
    {C::Category, O::None, false, "es", "categoría|categorías|grupo|grupos"},
    {C::Category, O::None, false, "it", "categoria|categorie|gruppo|gruppi"},
    {C::Category, O::None, false, "nl", "categorieën|groep|groepen"},

    {C::Birthday, O::None, false, "en", "birthday|date of birth|birth date|birthdate|dob"},
    {C::Birthday, O::None, false, "de", "geburtstag|geburtsdatum|geburtsjahr|geburtsmonat"},
    {C::Birthday, O::None, false, "fr", "anniversaire|date de naissance|année de naissance"},
    {C::Birthday, O::None, false, "es", "cumpleaños|fecha de nacimiento|año de nacimiento"},
    {C::Birthday, O::None, false, "it", "compleanno|data di nascita|anno di nascita"},
    {C::Birthday, O::None, false, "nl", "verjaardag|geboortedatum|geboortejaar|geboortemaand"},
    {C::Birthday, O::None, false, "pt", "data de nascimento|ano de nascimento"},

    {C::Anniversary, O::None, false, "en", "anniversary|wedding anniversary"},
    {C::Anniversary, O::None, false, "de", "jahrestag|hochzeitstag"},
    {C::Anniversary, O::None, false, "fr",
     "anniversaire de mariage|anniversaire de mariage ou fête"},
    {C::Anniversary, O::None, false, "es", "aniversario"},
    {C::Anniversary, O::None, false, "it", "anniversario"},
    {C::Anniversary, O::None, false, "nl", "trouwdag|jubileum"},

    {C::WebPage, O::None, false, "en", "web page|webpage|website|web site|homepage|url|web"},
    {C::WebPage, O::None, false, "de", "webseite|internetseite"},
    {C::WebPage, O::None, false, "fr", "site web|page web|site internet"},
    {C::WebPage, O::None, false, "es", "página web|sitio web"},
    {C::WebPage, O::None, false, "it", "pagina web|sito web"},
    {C::WebPage, O::None, false, "nl", "webpagina"},
    {C::WebPage, O::None, false, "pt", "site"},

    {C::Custom, O::None, false, "en", "custom|user|user field|custom field"},
    {C::Custom, O::None, false, "de", "benutzer|benutzerdef|benutzerdefiniert"},
    {C::Custom, O::None, false, "fr", "divers|personnalisé|personnalisation"},
    {C::Custom, O::None, false, "es", "personalizado"},
    {C::Custom, O::None, false, "it", "personalizzato"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "en", "work"},
    {C::None, O::Work, false, "en", "business|office|company main"},
    {C::Phone, O::Work, true, "de", "arbeit"},
    {C::None, O::Work, false, "de", "geschäftlich|dienstlich|beruflich|büro"},
    {C::Phone, O::Work, true, "fr", "travail"},
    {C::None, O::Work, false, "fr", "bureau|professionnel|professionnelle"},
    {C::Phone, O::Work, true, "es", "trabajo"},
    {C::None, O::Work, false, "es", "oficina|laboral"},
    {C::Phone, O::Work, true, "it", "lavoro"},
    {C::None, O::Work, false, "it", "ufficio|uff"},
    {C::Phone, O::Work, true, "nl", "werk"},
    {C::None, O::Work, false, "nl", "zakelijk|kantoor"},
    {C::Phone, O::Work, true, "pt", "trabalho"},
    {C::None, O::Work, false, "pt", "comercial|escritório"},

    {C::Phone, O::Home, true, "en", "home"},
    {C::Private, O::Home, true, "en", "private"},
    {C::None, O::Home, false, "en", "personal"},
    {C::Private, O::Home, true, "de", "privat"},
    {C::None, O::Home, false, "de", "zuhause|zu hause"},
    {C::Phone, O::Home, true, "fr", "domicile"},
    {C::Private, O::Home, true, "fr", "privé|privée"},
    {C::None, O::Home, false, "fr", "personnel|personnelle"},
    {C::Phone, O::Home, true, "es", "casa"},
    {C::Private, O::Home, true, "es", "privado"},
    {C::None, O::Home, false, "es", "particular|domicilio|residencia|donde vive"},
    {C::Private, O::Home, true, "it", "privato"},
    {C::None, O::Home, false, "it", "abitazione|ab|residenza"},
    {C::Phone, O::Home, true, "nl", "thuis"},
    {C::None, O::Home, false, "pt", "residencial|pessoal"},

    {C::None, O::Mailing, false, "en", "mailing"},

    {C::Phone, O::Other, true, "en", "other"},
    {C::None, O::Other, false, "de", "weitere|weiterer|weiteres|weiteres r|weiteres e|andere"},
    {C::Phone, O::Other, true, "fr", "autre"},
    {C::Phone, O::Other, true, "es", "otro"},
    {C::None, O::Other, false, "es", "otra"},
    {C::Phone, O::Other, true, "it", "altro"},
    {C::None, O::Other, false, "it", "altra"},
    {C::None, O::Other, false, "nl", "overig|overige|ander|andere"},
    {C::Phone, O::Other, true, "pt", "outro"},
    {C::None, O::Other, false, "pt", "outra"},

    // ---- Names as mailing-list services and web apps write them, in
    // capitals or camelCase ("FNAME", "firstName"): their words once split.
    {C::GivenName, O::None, false, "en", "fname"},
    {C::FamilyName, O::None, false, "en", "lname"},

    // ---- Phrases that name something else: the name means nothing.
    {C::Ignored, O::None, false, "en",
     "e-mail type|e-mail display name|email type|"
     "email display name"},
    {C::Ignored, O::None, false, "de", "e-mail-typ|e-mail typ|e-mail: angezeigter name"},
    {C::Ignored, O::None, false, "fr",
     "type de messagerie|"
     "nom complet de l'adresse de messagerie"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "en", "number|no|nr|of|the|primary|secondary|alternate|main|line"},
    {C::None, O::None, false, "de", "nummer|nr|primäre|sekundäre|von|des|der|für"},
    {C::None, O::None, false, "fr", "de|du|des|la|le|l|d|principal|principale|secondaire|numéro|n"},
    {C::None, O::None, false, "es", "de|del|la|el|o|principal|secundario|secundaria|número"},
    {C::None, O::None, false, "it", "di|del|della|primaria|secondaria|numero"},
    {C::None, O::None, false, "nl", "van|het|primair|secundair|nummer"},
    {C::None, O::None, false, "pt", "do|da|secundário|secundária"},
};

constexpr Rule kRules[] = {
    // "Title" beside "Job Title", "Position" or "Fonction" is the prefix
    // ("Dr."); so is the first of two, as one mail program writes "Titre"
    // for both.
    {C::Title, Condition::HeaderHasJobTitle, C::NamePrefix},
    {C::Title, Condition::AnotherOfTheSameLater, C::NamePrefix},
    {C::Title, Condition::Always, C::JobTitle},
    // "Name" beside "Surname" is the given name, beside "First Name" (or
    // "Vorname") the family name; otherwise the full name, a fallback.
    {C::BareName, Condition::FamilyWithoutGiven, C::GivenName},
    {C::BareName, Condition::GivenWithoutFamily, C::FamilyName},
    {C::BareName, Condition::Always, C::FullName},
};

constexpr std::array<std::string_view, 31> kConceptLabels = {
    "",
    "ignored",
    "e-mail",
    "fax",
    "pager",
    "mobile",
    "phone",
    "custom",
    "postal code",
    "city",
    "country",
    "state",
    "street",
    "birthday",
    "anniversary",
    "web page",
    "category",
    "note",
    "private",
    "nickname",
    "middle name",
    "name prefix",
    "name suffix",
    "given name",
    "family name",
    "full name",
    "department",
    "job title",
    "company",
    "title",
    "name",
};

constexpr std::array<std::string_view, 5> kOwnerLabels = {"", "work", "home", "mailing", "other"};

}  // namespace

std::span<const VocabularyRow> vocabulary_rows() { return kRows; }

std::span<const Rule> resolution_rules() { return kRules; }

std::string_view concept_label(Concept c) { return kConceptLabels[static_cast<std::size_t>(c)]; }

std::string_view owner_label(Owner o) { return kOwnerLabels[static_cast<std::size_t>(o)]; }

}  // namespace csv
