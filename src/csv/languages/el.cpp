// Greek: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "el", "όνομα"},
    {C::FamilyName, O::None, false, "el", "επώνυμο"},
    {C::FullName, O::None, false, "el", "ονοματεπώνυμο|πλήρες όνομα|εμφανιζόμενο όνομα"},
    {C::MiddleName, O::None, false, "el", "μεσαίο όνομα"},
    {C::NamePrefix, O::None, false, "el", "προσφώνηση"},
    {C::NameSuffix, O::None, false, "el", "επίθημα"},
    {C::Nickname, O::None, false, "el", "ψευδώνυμο|παρατσούκλι"},
    {C::Title, O::None, false, "el", "τίτλος"},

    // ---- Work.
    {C::Company, O::None, false, "el", "εταιρεία|οργανισμός"},
    {C::Department, O::None, false, "el", "τμήμα"},
    {C::JobTitle, O::None, false, "el", "θέση εργασίας|επάγγελμα|ιδιότητα|τίτλος εργασίας"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "el",
     "τηλέφωνο|αριθμός τηλεφώνου|επιστροφή κλήσης|τηλέφωνο αυτοκινήτου|ραδιοτηλέφωνο"},
    {C::Mobile, O::None, false, "el", "κινητό τηλέφωνο|κινητό|κινητού"},
    {C::Fax, O::None, false, "el", "φαξ"},
    {C::Pager, O::None, false, "el", "βομβητής|βομβητή"},
    {C::Email, O::None, false, "el", "ηλεκτρονικού ταχυδρομείου|ηλεκτρονικό ταχυδρομείο|email"},

    // ---- Addresses.
    {C::Street, O::None, false, "el", "οδός|διεύθυνση"},
    {C::City, O::None, false, "el", "πόλη"},
    {C::State, O::None, false, "el", "νομός|περιοχή|περιφέρεια|πολιτεία"},
    {C::PostalCode, O::None, false, "el", "ταχυδρομικός κώδικας|τ.κ.|ταχ κώδικας"},
    {C::Country, O::None, false, "el", "χώρα"},

    // ---- The rest.
    {C::Note, O::None, false, "el", "σημειώσεις|σημείωση|σχόλια"},
    {C::Category, O::None, false, "el", "κατηγορίες|κατηγορία|ομάδα"},
    {C::Birthday, O::None, false, "el",
     "γενέθλια|ημερομηνία γέννησης|έτος γέννησης|μήνας γέννησης|ημέρα γέννησης"},
    {C::Anniversary, O::None, false, "el", "επέτειος"},
    {C::WebPage, O::None, false, "el", "ιστοσελίδα|τοποθεσία web"},
    {C::Custom, O::None, false, "el", "χρήστης|προσαρμοσμένο"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "el", "εργασία|εργασίας|εταιρείας"},
    {C::Private, O::Home, true, "el", "ιδιωτικό|προσωπικό"},
    {C::None, O::Home, false, "el", "οικία|οικίας|σπίτι"},
    {C::None, O::Other, false, "el", "άλλη|άλλο|άλλης|άλλος"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "el", "τύπος ηλεκτρονικού ταχυδρομείου"},
    {C::EmailName, O::None, false, "el", "εμφανιζόμενο όνομα ηλεκτρονικού ταχυδρομείου"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "el", "κύριο|κεντρικό|αριθμός|δευτερεύον"},
};

}  // namespace

std::span<const VocabularyRow> greek() { return kRows; }

}  // namespace csv::languages
