// Letter folding, the date line and the failure strip (the error texts are
// seen in the strips of the screen tests).
#include <gtest/gtest.h>

#include "fake_device.h"
#include "shell/banner.h"
#include "shell/nuvra.h"

namespace {

// Feeds tables of inputs through the shell's text helpers, then runs its banner and failure strip
// on a simulated console. Screen tests start from FreshConsole, which can be given waiting keys,
// act once, and read back the screen cells, the leftover key and the device's clock and tones.
// Expected texts are UTF-8, so code page 737 results go through Utf8 before comparing, while the
// letter cases convert their literals with Cp737.
TEST(LetterFolding, GreekUpperAndMenuKeyFold) {
    struct Case {
        const char* in;
        const char* upper;
        const char* folded;
    };
    for (const Case& c : {
             Case{"αβγδεζηθικλμνξοπρστυφχψω", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "ABGDEZHUIKLMNJOPRSTYFXCV"},
             Case{"άέίήύϋόώς", "ΑΕΙΗΥΥΟΩΣ", "AEIHYYOVS"},
             Case{"ϊ", "ϊ", "ϊ"},
             Case{"abz", "ABZ", "ABZ"},
             Case{"─1", "─1", "─1"},
         }) {
        EXPECT_EQ(GreekUpper(Cp737(c.in)), Cp737(c.upper)) << c.in;
        EXPECT_EQ(MenuKeyFold(Cp737(c.in)), Cp737(c.folded)) << c.in;
    }
}

TEST(DateLine, WeekdayAndMonthInGreek) {
    struct Case {
        const char* date;
        const char* line;
    };
    // The century rule shows in neighbouring days: in 2000 Tuesday 29 February precedes Wednesday
    // 1 March, while in 1900 Wednesday 28 February is followed directly by Thursday 1 March.
    for (const Case& c : {
             Case{"12-21-1993", "Τρίτη, 21 Δεκεμβρίου 1993"},
             Case{"01-01-2000", "Σάββατο, 1 Ιανουαρίου 2000"},
             Case{"02-29-2000", "Τρίτη, 29 Φεβρουαρίου 2000"},
             Case{"03-01-2000", "Τετάρτη, 1 Μαρτίου 2000"},
             Case{"12-23-2026", "Τετάρτη, 23 Δεκεμβρίου 2026"},
             Case{"05-05-2024", "Κυριακή, 5 Μαίου 2024"},
             Case{"02-28-1900", "Τετάρτη, 28 Φεβρουαρίου 1900"},
             Case{"03-01-1900", "Πέμπτη, 1 Μαρτίου 1900"},
         }) {
        FreshConsole().today = c.date;
        EXPECT_EQ(Utf8(DateLine()), c.line) << c.date;
    }
}

TEST(ScrollBanner, PositionPastAShorterText) {
    // the text has shrunk since the position was taken: the window starts over
    FreshConsole({"k"});
    Text key;
    int16_t position = 40;
    ScrollBanner("abc", 36, 21, 14, key, position);
    EXPECT_EQ(key, "k");
    EXPECT_EQ(position, 40);
    EXPECT_EQ(RowText(21).substr(35, 14), std::string(14, ' '));
}

TEST(OnFailure, StripTonesAndPause) {
    FakeDevice& d = FreshConsole();
    F10Text("0,0,0");
    const double start = d.now;
    OnFailure(11);  // "Διαίρεση με το Μηδέν", 20 characters
    // Only blanks precede the marks, so the byte offset that find returns equals the count of
    // blank columns.
    const std::string strip = RowText(25);
    EXPECT_EQ(strip.find(">>> Διαίρεση με το Μηδέν <<<"), 26u);  // 40 - 10 - 4 blanks
    EXPECT_EQ(TheScreen().At(25, 1).attr, 0xE0);
    EXPECT_EQ(TheScreen().At(25, 79).attr, 0xE0);
    EXPECT_EQ(TheScreen().At(25, 80).attr, 0x07);
    EXPECT_EQ(d.tones.size(), 8u);
    EXPECT_NEAR(d.now - start, 3, 1e-9);
    EXPECT_EQ(TheKeyboard().F10(), "0,0,0");  // the F10 text survives

    FakeDevice& d2 = FreshConsole({"k"});
    // 11 letters plus two four-character marks fill 19 columns, 31 to 49.
    OnFailure(6);  // 11 characters: the marked text in columns 31 to 49
    EXPECT_EQ(TheScreen().At(25, 31).code, '>');
    EXPECT_EQ(TheScreen().At(25, 49).code, '<');
    EXPECT_EQ(d2.now, 9 * 3600.0);       // the key ended the pause
    EXPECT_EQ(PollKey(), "k");           // and waits for the main menu
}

}  // namespace
