// The main module: start-up with the display probe, the main screen and main
// loop, the menu engine with its four tables, the date line, the command shell
// and the spreadsheet launch, and the single failure handler.
#include "shell/nuvra.h"

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/device.h"
#include "files/channels.h"
#include "kit/errortab.h"
#include "kit/keyhelp.h"
#include "kit/pause.h"
#include "shell/banner.h"
#include "shell/methods.h"

// Outlives each turn of the main loop, so the menu reopens on the entry last run; 0, the value at
// the start, opens it on entry 1 with the date in the banner.
int16_t MainChoice = 0;
// Not 0 only while the main menu waits for a key: RunMenu then waits inside ScrollBanner, and the
// submenus, which find it 0, wait in ReadKey.
int16_t BannerActive = 0;
Text RevisionDate;
Text ErrorMessage;

namespace {

constexpr int16_t kEnter = 13;

// ---- menu tables ----------------------------------------------------------------

constexpr MenuItem kMainMenu[] = {
    {9, 22, "          Στατιστικά Δεδομένων            ", "Αναλύσεις / Συσχετίσεις για μια ακολουθία δεδομένων"},
    {10, 22, "        Πιθανότητες - Μαθηματικά          ", "Κατανομές Πιθανοτήτων, Επίλυση Εξισώσεων, Τριγωνομετρία"},
    {11, 22, "          Επιχειρησιακή Ερευνα            ", "Γραμικός Προγραμματισμός, Δίκτυο Εργων, Οριο Απόδοσης"},
    {12, 22, "            Λογιστικό Φύλλο               ", "Ενα μικρό Λογιστικό Φύλλο"},
    {14, 22, "            DOS -  Commands               ", "Εξωτερικές DOS Εντολές"},
    {15, 22, "      Βοήθεια (πληροφοριακά στοιχεία)     ", "Βοηθητικό Κείμενο"},
    {16, 22, "      ────────── Τ Ε Λ Ο Σ ──────────     ", "Εξοδος... Καλή Συνέχεια!"},
};

// The exit entry has to stay last, because SubmenuLoop takes the choice equal to the count as the
// way out. The first letter of each label is its key; here two entries share Π.
constexpr MenuItem kStatisticsMenu[] = {
    {6, 15, "             Στατιστικές για 1 Μεταβλητή             ", "Αναλύσεις για μία Ακολουθία (Χ)"},
    {7, 15, "         Μονοβάθμιες Συσχετίσεις Παλινδρόμησης       ", "Γραμμική, Εκθετική, Λογαριθμική  Παλινδρόμηση (για Χ,Υ)"},
    {8, 15, "            Πολλαπλή Γραμμική Παλινδρόμηση           ", "Συσχέτισεις για Χ1, Χ2, ..., Χν, Υ"},
    {9, 15, "              Πολυωνυμική Παλινδρόμηση               ", "Συσχέτιση με Πολυωνυμική Εξίσωση ν Βαθμού"},
    {10, 15, "                      ΕΞΟΔΟΣ                         ", "Επιστροφή στο προηγούμενο Μενού"},
};

constexpr MenuItem kProbabilityMenu[] = {
    {5, 15, "               Κανονική Κατανομή (Z->p)              ", ""},
    {6, 15, "            Αντι-Κανονική Κατανομή (p->Z)            ", ""},
    {7, 15, "                Διωνυμική Κατανομή                   ", ""},
    {8, 15, "                 Poisson Κατανομή                    ", ""},
    {9, 15, "             Επίλυση Γραμμικών Συστημάτων            ", ""},
    {10, 15, "             Τριγωνομετρικός Υπολογιστής             ", ""},
    {11, 15, "                      ΕΞΟΔΟΣ                         ", "Επιστροφή στο προηγούμενο Μενού"},
};

// The four labels begin with four different letters, which is what lets ResearchMenu run an entry
// on its letter alone.
constexpr MenuItem kResearchMenu[] = {
    {6, 15, "             Γραμμικός Προγραμματισμός               ", "(Simplex method)"},
    {7, 15, "             Χρονικός Προγραμματισμός                ", "(CPM method)"},
    {8, 15, "                  Οριο Απόδοσης                      ", "(Break Even Point)"},
    {9, 15, "                      ΕΞΟΔΟΣ                         ", "Επιστροφή στο προηγούμενο Μενού"},
};

// Monday comes first, to agree with the remainder that DateLine forms.
const char* const kWeekdays[] = {"Δευτέρα", "Τρίτη", "Τετάρτη", "Πέμπτη", "Παρασκευή", "Σάββατο", "Κυριακή"};
const char* const kMonths[] = {"Ιανουαρίου", "Φεβρουαρίου", "Μαρτίου",   "Απριλίου", "Μαίου",     "Ιουνίου",
                               "Ιουλίου",    "Αυγούστου",   "Σεπτεμβρίου", "Οκτωβρίου", "Νοεμβρίου", "Δεκεμβρίου"};

constexpr const char* kMakersNotice = "NUVRA - ένα έργο ανοιχτού κώδικα για φοιτητές και στελέχη.";

// ---- menu engine ----------------------------------------------------------------

void ShowEntry(const MenuItem& item) {
    // Uses the colours in force: RunMenu draws an entry inverted to select it and draws it again
    // in the normal colours to release it.
    MoveCursor(item.row, item.column);
    PrintText(Cp737(item.label), true);
}

// The selected entry's description centred on the strip, the print position
// at the row's end.
void ShowDescription(const MenuItem& item) {
    const Text description = Cp737(item.description);
    // Half the length is taken off column 40, so 16 characters start in column 32; the floor of 1
    // holds for a text of 80 or more.
    ShowStrip(description, std::max(1, 40 - int(description.size()) / 2), 79);
    MoveCursor(25, 80);
}

// RunMenu builds this anew for each wait, so the date follows the clock while the menu stays open.
Text BannerText(bool withDate) {
    return (withDate ? DateLine() : Text()) + Text(40, ' ') +
           "Κινήστε την μπάρα με τα βέλη ή πατήστε το Αρχικό γράμμα"_t + Text(80, ' ') + "** NUVRA **  ("_t +
           RevisionDate + ")   -  Στατιστκή Ανάλυση  -   "_t + Cp737(kMakersNotice);
}

bool IsKey(const Text& key, uint8_t scan) { return key == ExtendedKey(scan); }

// The entry a letter key selects, or 0 when no entry has that letter.
int16_t EntryForLetter(const Text& letters, char key, int16_t current, bool automatic) {
    // The string has one letter for each entry, in table order, so the index found plus 1 is the
    // entry's number.
    const size_t first = letters.find(key);
    if (first == Text::npos) return 0;
    int16_t p = int16_t(first + 1);
    // A repeated letter walks through the entries that share it. With the letters SMPPE, P pressed
    // on entry 1 gives 3, on 3 gives 4, and on 4 finds nothing further and goes back to 3.
    if (!automatic && letters[size_t(current - 1)] == key) {
        // The entry number counts from 1 and the string from 0, so this search already starts at
        // the entry after the current one.
        const size_t next = letters.find(key, size_t(current));
        if (next != Text::npos) p = int16_t(next + 1);
    }
    return p;
}

// ---- submenus -------------------------------------------------------------------

// Back from a screen the user left with Esc: what it had open is given up
// (a file being written stays as it was), the text screen comes back.
void AfterLeaving() {
    CloseAllChannels(false);
    if (CurrentScreenMode() != 0) SetScreenMode(0);
    // RunBinomial and RunPoisson take back their F10 text only on their ordinary way out, which a
    // thrown LeaveScreen passes by.
    F10Text("");
    SetColours(7, 0);
}

// Runs a screen with its page of keys for F1.
template <typename Screen>
void WithKeys(const KeysPage& page, Screen screen) {
    // A local object holds the page, so it is released when the screen ends, also when the screen
    // ends by throwing.
    const ScreenKeys keys(page);
    screen();
}

// Runs a screen; Esc on an empty field brings the caller back.
template <typename Screen>
void RunLeavable(Screen screen) {
    // Only LeaveScreen stops here. Any other failure goes on to RunNuvra, which gives up the
    // submenu too and returns to the main screen.
    try {
        screen();
    } catch (const LeaveScreen&) {
        AfterLeaving();
    }
}

// Shows a submenu until its exit entry or Esc. Each screen runs inside its own RunLeavable, so Esc
// in a screen comes back to this menu and not to the main one.
template <typename Run>
void SubmenuLoop(const char* mark, const MenuItem* table, int16_t count, bool automatic, Run run) {
    // Kept across the turns, so the menu reopens on the entry just run.
    int16_t choice = 0;
    for (;;) {
        // Drawn again on every turn, since the screen that ran has used the display for itself.
        SubmenuFrame();
        MoveCursor(3, 39);
        PrintText(mark, true);
        RunMenu(choice, count, automatic, table);
        if (choice == 0 || choice == count) return;
        RunLeavable([&] { run(choice); });
    }
}

// ---- start-up and main loop -------------------------------------------------------

struct MemoryFigures {
    double topFree;    // free room left at the top of the heap, in thousands of bytes
    double fragments;  // free space between the blocks in use, in thousands of bytes
};

// Back at the main screen, what the methods freed at the top of the heap goes
// back to the system (less than a page stays); then both figures are read.
MemoryFigures MeasureMemory() {
    malloc_trim(0);
    // fordblks counts all the free bytes, those at the top included, hence the subtraction: 250000
    // free with 3000 at the top gives 3 and 247.
    const struct mallinfo2 m = mallinfo2();
    return {double(m.keepcost) / 1000.0, double(m.fordblks - m.keepcost) / 1000.0};
}

// Finds the highest screen mode the display accepts by trying 11, 10, 9 and so on down to 0. If
// even 0 fails the loop still ends, and 0 is the mode kept. The display is left in the mode found;
// StartUp puts it back to text.
void ProbeDisplay() {
    int16_t candidate = 12;
    bool set = false;
    do {
        --candidate;
        try {
            SetScreenMode(candidate);
            set = true;
        } catch (const Failure&) {
            set = false;  // the display cannot show it: try the next one down
        }
    } while (!set && candidate != 0);
    KeepGraphicsMode(candidate);
}

// Modes 0 and 1 both count as no graphics, so a kept 1 is lowered to 0 here. A mode without a case
// of its own, such as 10, stays kept and gets no message.
void ReportDisplay() {
    switch (GraphicsMode()) {
        case 0:
        case 1:
            MoveCursor(24, 1);
            CentreLine("******* Δεν υπάρχει Κάρτα Γραφικών *******"_t);
            CentreLine("Εάν έχετε Hercules, φορτώστε πρώτα το MSHERC.COM"_t);
            FallingTones();
            KeepGraphicsMode(0);
            PauseSeconds(2);
            break;
        case 11: CentreLine("** VGA Graphics Card Detected **"_t); break;
        case 9: CentreLine("** EGA Compatible Graphics Card **"_t); break;
        case 3: CentreLine("** Hercules Compatible Graphics Card **"_t); break;
        case 2: CentreLine("** CGA Compatible Graphics Card **"_t); break;
        default: break;
    }
}

void StartUp() {
    RevisionDate = "09/12/93";
    InstallKeyHelp();
    try {
        ClearScreen();
        ProbeDisplay();
        ReportDisplay();
    } catch (const Failure&) {
        // failures before the main loop are absorbed
    }
    // Outside the try, so the text mode comes back whether the probe finished or threw half way.
    SetScreenMode(0);
    ClearScreen();
}

// The case numbers are the positions in kMainMenu counted from 1, so the two must change together.
// The submenus get no page of keys here, because they give one to each screen they run.
void RunMainChoice() {
    switch (MainChoice) {
        case 1: StatisticsMenu(); break;
        case 2: ProbabilityMenu(); break;
        case 3: ResearchMenu(); break;
        case 4: RunSpreadsheet(); break;
        case 5: WithKeys(kCommandKeys, DosShell); break;
        case 6: WithKeys(kHelpKeys, ShowHelp); break;
        default: break;
    }
}

// Written over rows 21 and 22 of the main screen, the banner row and the bottom edge, so the
// message closes the frame that is still showing.
void Farewell() {
    MoveCursor(21, 21);
    PrintText("╠════════   Ελπίζω να σας βοήθησε   ═══════╣"_t, true);
    MoveCursor(22, 21);
    PrintText("╚════════ αυτό το ...κωλοπρόγραμμα! ═══════╝"_t, false);
    EndLine();
}

// Faults of the run time that are not already numbered errors.
int16_t ErrorOf(const std::exception& e) {
    // None of the four types tested derives from another, so the order of the tests does not
    // matter.
    if (dynamic_cast<const std::bad_alloc*>(&e)) return kOutOfMemory;
    if (dynamic_cast<const std::out_of_range*>(&e)) return kSubscriptOutOfRange;
    // A string or vector asked to grow past its greatest length counts as a lack of memory.
    if (dynamic_cast<const std::length_error*>(&e)) return kOutOfMemory;
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) return ErrnoToError(system->code().value());
    return 51;  // internal error
}

}  // namespace

// ---- menus ------------------------------------------------------------------------

Text GreekUpper(const Text& text) {
    // The two strings run in parallel, so a letter added to one needs its capital at the same
    // place in the other. The accented vowels listed lose their accent and the final ς becomes Σ;
    // a character found in neither this table nor a to z stays as it is.
    static const Text lower = "αβγδεζηθικλμνξοπρστυφχψωάέίήύϋόώς"_t;
    static const Text upper = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΑΕΙΗΥΥΟΩΣ"_t;
    Text out = text;
    for (char& c : out) {
        const size_t p = lower.find(c);
        if (p != Text::npos) c = upper[p];
        else if (c >= 'a' && c <= 'z') c = char(c - 32);
    }
    return out;
}

// Brings a letter to the Latin capital on the same key of a Greek keyboard, so an entry answers
// under either layout: σ, ς, Σ and s all become S. The label letters and the typed key must both
// go through it, or they would not match.
Text MenuKeyFold(const Text& text) {
    static const Text greek = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"_t;
    // As long as the Greek string above, which the lookup by position relies on.
    static const Text latin = "ABGDEZHUIKLMNJOPRSTYFXCV";
    Text out = GreekUpper(text);
    for (char& c : out) {
        const size_t p = greek.find(c);
        if (p != Text::npos) c = latin[p];
    }
    return out;
}

// On entry selected names the entry to start on; on return it is the entry chosen, 1 to count, or
// 0 for Esc. With automatic set, a letter chooses its entry at once; otherwise it only moves the
// bar, and Enter or the space bar chooses.
void RunMenu(int16_t& selected, int16_t count, bool automatic, const MenuItem* table) {
    // Read before the loop, because selected is overwritten on the way out.
    const bool withDate = selected == 0;
    SetColours(7, 0);
    Text letters;
    for (int16_t i = 0; i < count; ++i) {
        const Text label = Cp737(table[i].label);
        const size_t first = label.find_first_not_of(' ');
        // A blank label still adds a character, which keeps each letter at its entry's position.
        letters += MenuKeyFold(first == Text::npos ? Text(" ") : label.substr(first, 1));
        ShowEntry(table[i]);
    }
    // A number past the end of the table also starts on entry 1.
    int16_t current = selected == 0 || selected > count ? 1 : selected;
    // Declared outside the loop, so moving the bar does not send the banner back to its start.
    int16_t bannerPosition = 0;
    for (;;) {
        const MenuItem& item = table[current - 1];
        SetColours(0, 7);
        ShowEntry(item);
        ShowDescription(item);
        SetColours(7, 0);
        Text key;
        if (BannerActive) ScrollBanner(BannerText(withDate), 36, 21, 14, key, bannerPosition);
        else key = ReadKey();

        // Tested before the letters, so the space bar chooses the current entry and is never
        // looked up as a letter. The size is checked first because an extended key is a longer
        // text.
        if (key.size() == 1 && (key[0] == kEscKey || key[0] == kEnter || key[0] == ' ')) {
            selected = key[0] == kEscKey ? 0 : current;
            return;
        }
        int16_t next = current;
        // The bar wraps at both ends: down from the last entry goes to the first, and up from the
        // first to the last.
        if (IsKey(key, kScanDown) || IsKey(key, kScanRight)) next = current == count ? 1 : current + 1;
        else if (IsKey(key, kScanUp) || IsKey(key, kScanLeft)) next = current == 1 ? count : current - 1;
        else if (IsKey(key, kScanHome) || IsKey(key, kScanPgUp)) next = 1;
        else if (IsKey(key, kScanEnd) || IsKey(key, kScanPgDn)) next = count;
        else if (key.size() == 1) {
            next = EntryForLetter(letters, MenuKeyFold(key)[0], current, automatic);
            // A letter that no entry has leaves the bar where it is, and the next pass waits
            // again.
            if (next == 0) continue;
        } else {
            continue;  // other extended keys match nothing
        }
        // Has to come before current changes, while item is still the entry the bar is leaving.
        ShowEntry(item);  // back in the normal colours
        current = next;
        // An arrow, Home or End arrives as a longer text, so with automatic set these keys still
        // only move the bar.
        if (automatic && key.size() == 1) {
            selected = current;
            return;
        }
    }
}

void SubmenuFrame() {
    ClearScreen();
    MoveCursor(3, 1);
    const Text dark(1, char(178)), medium(1, char(177)), light(1, char(176));
    auto repeat = [](char c, int n) { return Text(size_t(n), c); };
    TabTo(13);
    PrintText(repeat(char(178), 57), true);
    TabTo(13);
    PrintText(dark + "╔"_t + repeat(char(205), 53) + "╗"_t + dark + medium + medium, true);
    // These are rows 5 to 11, with 53 free cells from column 15, the place and width of the
    // submenu labels. The probability menu fills all seven, so a longer menu needs a taller box.
    for (int r = 0; r < 7; ++r) {
        TabTo(13);
        PrintText(dark + "║"_t + repeat(' ', 53) + "║"_t + dark + medium + medium + light + light, true);
    }
    TabTo(13);
    PrintText(dark + "╚"_t + repeat(char(205), 53) + "╝"_t + dark + medium + medium + light + light, true);
    TabTo(13);
    PrintText(repeat(char(178), 57) + medium + medium + light + light, true);
    // Each of the last two strips starts one column further right, which together with the cells
    // added at the right edge forms the shadow.
    TabTo(14);
    PrintText(repeat(char(177), 58) + light + light, true);
    TabTo(15);
    PrintText(repeat(char(176), 59), true);
}

void StatisticsMenu() {
    // The two series live as long as this menu, so every run of the polynomial screen from here
    // gets the same pair, while its counts and names start empty each time.
    Series x(2), y(2);
    SubmenuLoop("-1-", kStatisticsMenu, 5, false, [&](int16_t choice) {
        switch (choice) {
            case 1: WithKeys(kOneVariableKeys, RunOneVariable); break;
            case 2: WithKeys(kTwoVariableKeys, [] { RunTwoVariable(RunPolynomialRegression); }); break;
            case 3: WithKeys(kMultipleRegressionKeys, RunMultipleRegression); break;
            case 4: {
                int16_t n = 0, present = 0;
                std::vector<Text> names;
                WithKeys(kPolynomialKeys, [&] { RunPolynomialRegression(x, y, n, present, names); });
                break;
            }
            default: break;
        }
    });
}

void ProbabilityMenu() {
    SubmenuLoop("-2-", kProbabilityMenu, 7, false, [](int16_t choice) {
        switch (choice) {
            case 1: WithKeys(kNormalKeys, RunNormal); break;
            case 2: WithKeys(kNormalKeys, RunInverseNormal); break;
            case 3: WithKeys(kBinomialKeys, RunBinomial); break;
            case 4: WithKeys(kPoissonKeys, RunPoisson); break;
            case 5: WithKeys(kLinearSystemKeys, RunLinearSystems); break;
            case 6: WithKeys(kTrigKeys, RunTrigCalculator); break;
            default: break;
        }
    });
}

void ResearchMenu() {
    // The 4 is both the number of rows in the table and the number of the exit entry; a row added
    // to the table must be added here as well.
    SubmenuLoop("-3-", kResearchMenu, 4, true, [](int16_t choice) {
        switch (choice) {
            case 1: WithKeys(kLinearProgramKeys, RunLinearProgram); break;
            case 2: WithKeys(kCriticalPathKeys, RunCriticalPath); break;
            case 3: WithKeys(kBreakEvenKeys, RunBreakEven); break;
            default: break;
        }
    });
}

// Takes the month from the first two characters, the day from the fourth on and the year from the
// seventh.
Text DateLine() {
    const Text today = Cp737(TodaysDate());
    const int month = int(TextToNumber(today.substr(0, 2)));
    const int day = int(TextToNumber(today.substr(3, 2)));
    const Text yearText = today.substr(6, 4);
    const int year = int(TextToNumber(yearText));
    // The month picks a name from kMonths below, so a value outside 1 to 12 has to stop here.
    if (month < 1 || month > 12) Fail(kSubscriptOutOfRange);
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    const int m = month >= 3 ? month : month + 12;
    const int y = month >= 3 ? year : year - 1;
    const float sixTenths = 0.6f;
    // 0.6f lies slightly above 0.6, so the sums that should be whole, 3, 6 and 9 for months 4, 9
    // and 14, are not cut to the number below.
    const int term = int(std::floor(sixTenths * float(m) + sixTenths));
    // Twice the month plus term moves the weekday on by the length of each month: March gives 6 +
    // 2 = 8 and April 8 + 3 = 11, the 3 days by which 31 exceeds four weeks. The year counts one
    // day for itself, and the quotients add the leap days.
    const int w = day + 2 * m + term + y + y / 4 - y / 100 + y / 400;
    // The remainder by 7 is 0 for a Monday: a w of 2548 is 7 · 364, so weekday is 1 and the first
    // name is taken.
    const int weekday = w - 7 * (w / 7) + 1;
    return Cp737(kWeekdays[weekday - 1]) + "," + NumberText(float(day)) + " " + Cp737(kMonths[month - 1]) + " " +
           yearText;
}

// ---- main screen ------------------------------------------------------------------

void DrawMainScreen() {
    static const char* const kRows[] = {
        "╔══════════════════════════════════════════╗",
        "║███▓▓▓▒▒▒░░░░░  N U V R A  ░░░░░▒▒▒▒▓▓▓███║",
        "║▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄║",
    };
    const char* const kBlankRow = "║                                          ║";
    ClearScreen();
    EndLine();
    EndLine();
    EndLine();
    for (const char* row : kRows) {
        TabTo(21);
        PrintText(Cp737(row), true);
    }
    // Left empty for the entries of kMainMenu, which RunMenu writes into rows 9 to 16 from column
    // 22.
    for (int r = 7; r <= 17; ++r) {
        TabTo(21);
        PrintText(Cp737(kBlankRow), true);
    }
    TabTo(21);
    PrintText("╟──────────────────────────────────────────╢"_t, true);
    // Measured at every return to the main screen, so the figures show what the last method left
    // behind.
    const MemoryFigures memory = MeasureMemory();
    TabTo(21);
    PrintText("║    "_t, false);
    PrintText("Μνήμη Σωρού:"_t, false);
    PrintPicture("#.# KB", {memory.topFree}, false);
    PrintText(" / Πεδίου:"_t, false);
    PrintPicture("### KB", {memory.fragments}, false);
    // Sets the right edge in column 64, after 42 cells of content, whatever width the figures
    // took.
    TabTo(64);
    PrintText("║"_t, true);
    TabTo(21);
    PrintText("╠══════════════════════════════════════════╣"_t, true);
    TabTo(21);
    // The 14 blanks in this row, columns 36 to 49 of row 21, are the window RunMenu gives to
    // ScrollBanner, so the two must move together.
    PrintText("║██▓▓▓▒▒▒░░░░░░              ░░░░░░▒▒▒▓▓▓██║"_t, true);
    TabTo(21);
    PrintText("╚══════════════════════════════════════════╝"_t, true);
}

// Leaves the text screen and the normal colours behind, so the main loop can carry on after any
// numbered error. The callers clear BannerActive themselves.
void OnFailure(int16_t code) {
    ErrorMessage = ErrorText(code);
    const int length = int(ErrorMessage.size());
    CloseAllChannels(false);
    if (CurrentScreenMode() != 0) SetScreenMode(0);  // the strip and the menu on the text screen
    // The 4 is the width of the opening arrows: a message of 20 characters gives 40 - 10 - 4 = 26
    // and starts in column 27. A very long one would give a negative figure, which is raised to 0
    // for column 1.
    ShowStrip(">>> " + ErrorMessage + " <<<", 1 + std::max(0, int(ToInt16(40 - length / 2.0 - 4))), 79);
    MoveCursor(25, 80);
    SetColours(7, 0);
    FallingTones();
    // Holds the message on the screen, since the main loop clears it straight afterwards.
    PauseSeconds(3);
}

// ---- command shell and spreadsheet ----------------------------------------------

void DosShell() {
    ClearScreen();
    MoveCursor(20, 1);
    const Text frame(47, char(177));
    Blanks(7);
    PrintText(frame, true);
    Blanks(7);
    PrintText("▒"_t, false);
    Blanks(9);
    PrintText("D O S        C O M M A N D", false);
    Blanks(10);
    PrintText("▒"_t, true);
    Blanks(7);
    PrintText(frame, true);
    // The box was drawn near the foot of the screen; these line ends scroll it upwards and leave
    // the prompt below it.
    for (int i = 0; i < 18; ++i) EndLine();
    PrintText(">  Δώστε την DOS εντολή (Enter για Shell) :"_t, false);
    const Text command = InputText("", false, false);
    ClearScreen();
    if (command.empty()) PrintText("  Τυπώστε 'ΕΧΙΤ ' για επαναφορά"_t, true);
    RunShellCommand(FileSystemName(command));
    // The output of a single command stays until a key is pressed. After an empty entry there is
    // no wait, since the user has just left the shell.
    if (!command.empty()) {
        SetColours(27);
        PrintText("[?]", true);
        SetColours(7, 0);
        ReadKey();
    }
}

namespace {

// The path as one word of a shell command line, whatever characters it holds.
std::string ShellWord(const std::string& path) {
    // Between single quotes the shell takes every character as it stands except the quote itself,
    // which is written by closing the word, adding an escaped quote and opening it again: it's
    // becomes 'it'\''s'.
    std::string word = "'";
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

}  // namespace

void RunSpreadsheet() {
    // The spreadsheet beside the nuvra executable comes first, then PATH: a
    // program of that name in the current folder is never run by accident.
    std::string program = "tabrix";
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length. When it
    // fails, the bare name stays and is looked up through PATH.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, size_t(n));
        // Cuts after the last slash and keeps it, so /opt/x/nuvra leaves /opt/x/ and the name can
        // be added directly.
        dir.erase(dir.rfind('/') + 1);
        const std::string beside = dir + "tabrix";
        if (access(beside.c_str(), X_OK) == 0) program = ShellWord(beside);
    }
    RunOwnProgram(program);
}

// ---- the program ----------------------------------------------------------------

int RunNuvra() {
    StartUp();
    for (;;) {
        try {
            DrawMainScreen();
            // Set only after the screen is drawn and cleared as soon as the menu returns, so no
            // submenu scrolls the banner.
            BannerActive = 1;
            RunMenu(MainChoice, 7, false, kMainMenu);
            BannerActive = 0;
            // Entry 7 and Esc both end the program; a new entry in kMainMenu moves this number and
            // the count above.
            if (MainChoice == 7 || MainChoice == 0) break;
            RunLeavable(RunMainChoice);
        } catch (const Failure& f) {
            // A failure inside RunMenu, for instance from DateLine, skips the line that clears
            // this, so both handlers clear it themselves.
            BannerActive = 0;
            OnFailure(f.code);
        } catch (const std::exception& e) {
            BannerActive = 0;
            OnFailure(ErrorOf(e));
        }
    }
    Farewell();
    ShutdownConsole(true, true);  // the farewell stays on the screen
    return 0;
}
