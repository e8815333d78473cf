/*
 * Draws a boxed page of keys over the current screen and puts the screen back after one key. The
 * pointer shownPage says which page F1 shows; a ScreenKeys object redirects it and its destructor
 * restores the previous value, so these objects must end in reverse order of creation, as local
 * variables do. The page texts are UTF-8 and become code page 737 as they are laid out.
 */
#include "kit/keyhelp.h"

#include <algorithm>

#include "console/state.h"

namespace {

// The keys every field of a method screen has, at the foot of each page.
const KeysPage kFieldKeys = {
    {"Enter", "τέλος της απάντησης"},
    {"Esc", "σβήνει ό,τι γράψατε· σε κενό πεδίο: πίσω στο μενού"},
    {"Δεξί End Home", "κάνουν ένα προτεινόμενο όνομα διορθώσιμο"},
    {"Backspace", "σβήνει τον τελευταίο χαρακτήρα"},
    {"PgUp PgDn ↑ ↓", "στο 'Πατήστε ενα πλήκτρο': ο πίνακας που κύλησε"},
    {"Ν / ο", "ναι / όχι στις ερωτήσεις (Esc: όχι)"},
    {"F1", "αυτή η σελίδα"},
};

// Only the address is taken here, so it does not matter that kMenuKeys is constructed further
// down.
const KeysPage* shownPage = &kMenuKeys;


// Writes cells directly, leaving the print position alone; columns count from 1 and text past the
// right edge is dropped. The row is not checked, so the caller keeps it on the screen.
void PutText(Screen& s, int row, int column, const Text& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && column + int(i) <= s.cols; ++i)
        s.At(row, column + int(i)) = Cell{uint8_t(text[i]), attr};
}

// A method screen's own keys, then those of every field.
KeysPage WithFieldKeys(KeysPage page) {
    // The pages below are built by this function during static initialization, in order of
    // definition, so kFieldKeys has to stay above them.
    page.insert(page.end(), kFieldKeys.begin(), kFieldKeys.end());
    return page;
}

// The page's lines, the key in a column of its own, cut to `width`.
std::vector<Text> PageLines(const KeysPage& page, size_t width) {
    std::vector<Text> lines;
    for (const KeyLine& line : page) {
        Text key = Cp737(line.key);
        // Converting first makes size() count one byte per character, which keeps Greek keys
        // aligned. "Esc" is padded to 16; a key of 16 or more gets one blank so that it never
        // touches its meaning.
        key.resize(std::max<size_t>(key.size() + 1, 16), ' ');
        lines.push_back((key + Cp737(line.meaning)).substr(0, width));
    }
    return lines;
}

}  // namespace

const KeysPage kMenuKeys = {
    {"↑ ↓ ← →", "η επόμενη, η προηγούμενη επιλογή"},
    {"Home End", "η πρώτη, η τελευταία επιλογή"},
    {"γράμμα", "η επιλογή που αρχίζει από αυτό"},
    {"Enter", "εκτέλεση της επιλογής"},
    {"Esc", "πίσω· στο κύριο μενού: έξοδος"},
    {"F1", "αυτή η σελίδα"},
};
const KeysPage kHelpKeys = {
    {"[More?]", "κάθε πλήκτρο: η επόμενη σελίδα"},
    {"Ν ή Esc", "τέλος της βοήθειας"},
    {"F1", "αυτή η σελίδα"},
};
const KeysPage kOneVariableKeys = WithFieldKeys({
    {"<CR> = πληκτρ.", "Enter στο αρχείο: οι τιμές από το πληκτρολόγιο"},
    {"κενή τιμή", "τέλος των τιμών"},
    {"κενό όνομα", "καμία αποθήκευση· τα στατιστικά δίνονται"},
});
const KeysPage kTwoVariableKeys = WithFieldKeys({
    {"X,Y", "ένα ζεύγος, με κόμμα ανάμεσα"},
    {"F10 ή .,.", "τέλος των ζευγών"},
    {"2VAR.DAT", "το όνομα που προτείνεται· κενό: καμία αποθήκευση"},
    {"Συσκευή", "κενό: η οθόνη· LPT1: ο εκτυπωτής· αλλιώς αρχείο"},
    {"X=?", "ένα X για πρόβλεψη του Y· κενό: τέλος"},
});
const KeysPage kMultipleRegressionKeys = WithFieldKeys({
    {"X.. Y", "οι τιμές κάθε παρατήρησης, μία σε κάθε ερώτηση"},
    {"Συσκευή", "κενό: η οθόνη· LPT1: ο εκτυπωτής· αλλιώς αρχείο"},
    {"X(j)=?", "οι τιμές για πρόβλεψη· 0: τέλος"},
});
const KeysPage kPolynomialKeys = WithFieldKeys({
    {"X,Y", "ένα ζεύγος, με κόμμα ανάμεσα"},
    {"Mr.Dat", "το όνομα που προτείνεται· κενό: καμία αποθήκευση"},
    {"Τάξη 0", "τέλος"},
    {"Χ=?", "ένα X για τιμή του πολυωνύμου· όχι αριθμός: τέλος"},
    {"Enter", "στην ερώτηση για αρχείο αναφοράς: όχι"},
});
const KeysPage kNormalKeys = WithFieldKeys({
    {"Μέσος", "κενό ή 0: τέλος"},
    {"X ή α", "μια τιμή σε κάθε γραμμή· κενό: νέος μέσος"},
});
const KeysPage kBinomialKeys = WithFieldKeys({
    {"λ, κ, p", "τρεις τιμές με κόμμα· F10 (0,0,0): τέλος"},
});
const KeysPage kPoissonKeys = WithFieldKeys({
    {"K, λ", "δύο τιμές με κόμμα· F10 (0, 0): τέλος"},
});
const KeysPage kLinearSystemKeys = WithFieldKeys({
    {"κενό όνομα", "τέλος, πριν από τις εξισώσεις"},
    {"X(j,i) =", "ο συντελεστής· C(i): ο σταθερός όρος"},
});
const KeysPage kTrigKeys = WithFieldKeys({
    {"1", "συντεταγμένες -> γωνία, απόσταση"},
    {"2", "γωνία, απόσταση -> συντεταγμένες"},
    {"Esc", "στην επιλογή: πίσω στο μενού"},
});
const KeysPage kLinearProgramKeys = WithFieldKeys({
    {"1 / 2", "μέγιστο / ελάχιστο (Esc: πίσω)"},
    {"Lp.Dat", "το όνομα που προτείνεται· κενό: τέλος"},
    {"Μεταβλητή #", "ο συντελεστής της· Φράγμα: το δεξί μέλος"},
    {"Esc", "στην επίλυση: διακοπή"},
});
const KeysPage kCriticalPathKeys = WithFieldKeys({
    {"κενό όνομα", "τέλος, πριν από τους κόμβους"},
    {"Κόμβος #", "η διάρκεια και οι προηγούμενοι κόμβοι του"},
});
const KeysPage kBreakEvenKeys = WithFieldKeys({
    {"Πάγιο Κόστος", "0: τέλος"},
    {"Κόστος / Τιμή", "ο λόγος, κάτω από 1"},
});
const KeysPage kCommandKeys = WithFieldKeys({
    {"εντολή", "εκτελείται· κενή: το κέλυφος (exit: επιστροφή)"},
});

// Keeps the page's address, not a copy: the page must outlive this object, so a temporary will not
// do.
ScreenKeys::ScreenKeys(const KeysPage& page) : outer_(shownPage) { shownPage = &page; }

ScreenKeys::~ScreenKeys() { shownPage = outer_; }

// The whole Screen is copied before anything is drawn and assigned back at the end, which restores
// cells and print position together.
void ShowKeysPage(const KeysPage& page) {
    Screen& s = TheScreen();
    const Screen saved = s;
    // On 80 columns the box is 72 wide and starts at column 5, ending at 76.
    const int width = std::min(s.cols - 2, 72);
    const int left = (s.cols - width) / 2 + 1;
    // Four columns go to the two edges, the blank before the text and one blank after it.
    const std::vector<Text> lines = PageLines(page, size_t(width - 4));
    // Six lines on 25 rows start the box at row (25 - 6 - 4) / 2 = 7; a page too tall to centre
    // starts at row 1.
    const int top = std::max(1, (s.rows - int(lines.size()) - 4) / 2);
    const Text title = " Πλήκτρα "_t, close = " Ένα πλήκτρο: πίσω "_t;
    PutText(s, top, left, "╔"_t + Text(size_t(width - 2), char(205)) + "╗"_t, kReverseAttr);
    PutText(s, top, left + (width - int(title.size())) / 2, title, kReverseAttr);
    int row = top + 1;
    for (const Text& line : lines) {
        // Lines that do not fit are left out so that the bottom edge still has a row: with 25 rows
        // the last line is on 23 and the edge on 24 at most.
        if (row >= s.rows - 1) break;
        Text inside = " " + line;
        inside.resize(size_t(width - 2), ' ');
        PutText(s, row++, left, "║"_t + inside + "║"_t, kReverseAttr);
    }
    PutText(s, row, left, "╚"_t + Text(size_t(width - 2), char(205)) + "╝"_t, kReverseAttr);
    PutText(s, row, left + (width - int(close.size())) / 2, close, kReverseAttr);
    s.row = row;
    s.col = left + width - 1;
    ReadKey();
    s = saved;
}

void InstallKeyHelp() {
    // The pointer is read when F1 is pressed, not now, so installing once serves every later
    // ScreenKeys.
    SetKeyHelp([] { ShowKeysPage(*shownPage); });
}
