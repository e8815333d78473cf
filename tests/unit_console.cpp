// The console's printing rules, prompted input, keys and pauses, tones and
// channels, over a fake device.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "failure_code.h"
#include "fake_device.h"
#include "file_bytes.h"
#include "console/printrun.h"
#include "console/state.h"
#include "kit/pause.h"
#include "files/channels.h"

namespace {

// Runs the console's printing, line input, keys, tones, channels and run printing over a fake
// device, then reads the screen, cursor, clock, tones or files back. Most tests begin with
// FreshConsole, because the console is shared state and a new one clears what the last test left.
// Scripted keys reach the keyboard one per wait, when it is empty. With the script used up, a wait
// with a deadline moves the clock there, and one without throws RunEnded. The row ring, the
// checked arithmetic and the row tape are tested directly, without a console.
std::string Fill(int n, char c = 'x') { return std::string(size_t(n), c); }

TEST(Printing, DeferredWrapAndScrolling) {
    FreshConsole();
    PrintText(Fill(80), false);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 81);  // the wrap waits for the next character
    // The wrap owed from column 81 happens first, so "y" lands in row 2, column 1 and leaves the
    // cursor at column 2.
    PrintText("y", false);
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 2);

    FreshConsole();
    PrintText(Fill(80), true);  // a line end at column 81 moves one row only
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 1);
}

// Marks each line with two characters, scrolls, and compares three views: rows read through At,
// the raw cell array after InRowOrder, and the rows worked out by arithmetic. Going up to three
// screens of lines takes the ring's start through its positions more than once.
TEST(Printing, ScrolledRowsStayInOrderForEveryTurnOfTheRing) {
    for (Screen s : {Screen{}, [] { Screen g; g.SetMode(11); return g; }()}) {
        const int last = s.rows - 1;
        for (int lines = 0; lines <= 3 * last; ++lines) {
            s.Clear();
            s.At(s.rows, 1).code = '#';  // the strip row never moves
            for (int k = 0; k < lines; ++k) {
                s.At(last, 1).code = uint8_t('A' + k % 26);
                s.At(last, 2).code = uint8_t('0' + k / 26);
                // The last line is not scrolled, so it stays on row `last`, and n lines make n - 1
                // scrolls.
                if (k + 1 < lines) s.ScrollUp();
            }
            // Read through At before InRowOrder rearranges the cells; the second list then indexes
            // the array directly, which gives the right rows only if the ring has been
            // straightened.
            std::vector<std::string> seen, inOrder;
            for (int r = 1; r <= s.rows; ++r) seen.push_back({char(s.At(r, 1).code), char(s.At(r, 2).code)});
            s.InRowOrder();
            for (int r = 1; r <= s.rows; ++r)
                inOrder.push_back({char(s.cells[size_t(r - 1) * s.cols].code), char(s.cells[size_t(r - 1) * s.cols + 1].code)});
            EXPECT_EQ(seen, inOrder) << lines;
            for (int r = 1; r <= last; ++r) {
                // With last = 24 and 30 lines, row 24 shows k = 29 ("D1") and row 1 shows k = 6
                // ("G0"). With 5 lines, row 20 shows k = 0, and row 19 gets k = -1, a row that was
                // never filled.
                const int k = lines - 1 - (last - r);  // the line that shows on row r
                const std::string expected = k < 0 ? "  " : std::string{char('A' + k % 26), char('0' + k / 26)};
                EXPECT_EQ(seen[size_t(r - 1)], expected) << lines << " lines, row " << r;
            }
            EXPECT_EQ(seen.back(), "# ");
        }
    }
}

TEST(Printing, RowTwentyFiveScrollsTheAreaAbove) {
    FreshConsole();
    MoveCursor(1, 1);
    PrintText("top", false);
    MoveCursor(24, 1);
    PrintText("bottom", false);
    MoveCursor(25, 1);
    // The line end on row 25 scrolls rows 1 to 24 by one and puts the cursor on row 24: "bottom"
    // moves up to row 23 and "top" leaves the screen.
    PrintText("strip", true);
    EXPECT_EQ(RowText(25).substr(0, 5), "strip");  // row 25 never scrolls
    EXPECT_EQ(RowText(23).substr(0, 6), "bottom");
    EXPECT_EQ(RowText(24), Fill(80, ' '));
    EXPECT_EQ(RowText(1).substr(0, 3), "   ");
    EXPECT_EQ(CursorRow(), 24);
    EXPECT_EQ(CursorColumn(), 1);

    FreshConsole();
    MoveCursor(24, 1);
    PrintText("kept", false);
    MoveCursor(25, 1);
    SetColours(0, 7);
    PrintText(Fill(79), false);
    // After 79 characters the cursor already stands at column 80, so this tab has nothing to
    // blank, and cell 80 keeps the attribute 0x07.
    TabTo(80);
    EXPECT_EQ(RowText(24).substr(0, 4), "kept");  // nothing scrolled
    EXPECT_EQ(TheScreen().At(25, 79).attr, 0xE0);
    EXPECT_EQ(TheScreen().At(25, 80).attr, 0x07);  // column 80 is never written
}

TEST(Printing, ItemsThatDoNotFitMoveWhole) {
    FreshConsole();
    PrintText(Fill(76), false);
    PrintNumber(-12345);  // "-12345 " is 7 characters, 4 columns left
    EXPECT_EQ(RowText(1), Fill(76) + "    ");
    EXPECT_EQ(RowText(2).substr(0, 7), "-12345 ");

    FreshConsole();
    PrintText(Fill(10), false);
    // The 100 characters do not fit beside the first 10, so they start on row 2, fill its 80
    // columns and leave 20 for row 3.
    PrintText(Fill(100, 'z'), false);  // longer than a line: moves, then wraps
    EXPECT_EQ(RowText(2), Fill(80, 'z'));
    EXPECT_EQ(RowText(3).substr(0, 20), Fill(20, 'z'));
}

TEST(Printing, TabToBlanksAndZones) {
    struct Case {
        int startColumn, tab, row, column;
    };
    // Targets past 80 count round the line: 81 is column 1, and 85 is column 5, which lies behind
    // column 6 and so falls on the next row. Target 0 is taken as column 1. A tab to the column
    // the cursor is on stays put.
    for (const Case& c : {Case{50, 40, 2, 40}, Case{1, 80, 1, 80}, Case{10, 10, 1, 10}, Case{1, 0, 1, 1},
                          Case{1, 81, 1, 1}, Case{6, 85, 2, 5}}) {
        FreshConsole();
        MoveCursor(1, c.startColumn);
        TabTo(c.tab);
        EXPECT_EQ(CursorRow(), c.row) << c.startColumn << " tab " << c.tab;
        EXPECT_EQ(CursorColumn(), c.column) << c.startColumn << " tab " << c.tab;
    }
    FreshConsole();
    std::vector<int> zones;
    for (int i = 0; i < 6; ++i) {
        // Row and column in one number, so 115 is row 1, column 15. Zones start 14 columns apart;
        // after the one at 57 the next would start at 71 with only 10 columns left, so the sixth
        // item goes to row 2, which is 201.
        zones.push_back(CursorRow() * 100 + CursorColumn());
        PrintText("a", false);
        NextZone();
    }
    EXPECT_EQ(zones, (std::vector<int>{101, 115, 129, 143, 157, 201}));

    // ToZone: the zone's first column, or one blank on after an item that
    // ran into it; an item that ends on a zone's edge skips nothing
    struct ZoneCase {
        int width, zone, column;
    };
    // Zone n starts at column 14·(n - 1) + 1. A width of 15 leaves the cursor at column 16, past
    // zone 2's start at 15, so one blank takes it to 17; a width of 14 ends exactly at 15 and
    // needs none.
    for (const ZoneCase& c : {ZoneCase{0, 1, 1}, ZoneCase{3, 2, 15}, ZoneCase{14, 2, 15}, ZoneCase{15, 2, 17},
                              ZoneCase{17, 2, 19}, ZoneCase{14, 3, 29}, ZoneCase{28, 3, 29}, ZoneCase{50, 5, 57}}) {
        FreshConsole();
        PrintText(Fill(c.width), false);
        ToZone(c.zone);
        EXPECT_EQ(CursorRow() * 100 + CursorColumn(), 100 + c.column) << c.width << " to zone " << c.zone;
    }

    FreshConsole();
    Blanks(-3);
    // The negative count before this moves nothing; 85 is 5 more than a full line, hence column 6.
    Blanks(85);
    EXPECT_EQ(CursorColumn(), 6);
}

TEST(Printing, MoveCursorOutsideTheGridIsAnIllegalCall) {
    FreshConsole();
    // Each pair is one step outside rows 1 to 25 or columns 1 to 80. ADD_FAILURE is reached only
    // when MoveCursor does not throw.
    for (auto [r, c] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
        try {
            MoveCursor(r, c);
            ADD_FAILURE() << r << "," << c;
        } catch (const Failure& f) {
            EXPECT_EQ(f.code, 5);
        }
    }
}

// Types a line of keys and runs FieldInput over it; returns what the screen shows.
struct Typed {
    FieldValues values;
    // Rows 1 to 8 without their trailing blanks, each closed by a bar, so an empty row shows as a
    // bare bar.
    std::string screen;
};

Typed TypeFields(std::vector<std::string> lines, const std::vector<Field>& fields, bool question = true) {
    std::vector<Text> keys;
    for (const auto& line : lines) {
        // One key for each CP737 byte, so a Greek letter is a single key although it takes two
        // bytes in UTF-8.
        for (char c : Cp737(line)) keys.push_back(Text(1, c));
        keys.push_back("\r");
    }
    FreshConsole(keys);
    Typed t;
    t.values = FieldInput("N", question, false, fields);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which makes the
    // substring empty.
    for (int r = 1; r <= 8; ++r) t.screen += RowText(r).substr(0, RowText(r).find_last_not_of(' ') + 1) + "|";
    return t;
}

TEST(FieldInput, SplitsAndReasks) {
    const std::vector<Field> two = {Field::Real, Field::Real};
    // "5" has one field where two are wanted and is asked again; in "5," the second field is there
    // but empty, and reads as 0.
    Typed t = TypeFields({"5", "5,"}, two);
    EXPECT_EQ(t.values.Dbl(0), 5);
    EXPECT_EQ(t.values.Dbl(1), 0);
    EXPECT_EQ(t.screen, "N? 5|Redo from start|N? 5,||||||");

    t = TypeFields({"  3 , 4  "}, two);
    EXPECT_EQ(t.values.Dbl(0), 3);
    EXPECT_EQ(t.values.Dbl(1), 4);

    // Too many fields and letters after a number are both refused. Blanks inside a number are
    // skipped, so "1 2" is 12, and "-.5e1" is -5.
    t = TypeFields({"3,4,5", "12abc,1", "1 2,-.5e1"}, two);
    EXPECT_EQ(t.screen, "N? 3,4,5|Redo from start|N? 12abc,1|Redo from start|N? 1 2,-.5e1||||");
    EXPECT_EQ(t.values.Dbl(0), 12);
    EXPECT_EQ(t.values.Dbl(1), -5);

    t = TypeFields({""}, {Field::Real});
    EXPECT_EQ(t.values.Dbl(0), 0);
}

TEST(FieldInput, TextFieldsAndQuotes) {
    // The bare comma makes two fields where one is wanted. Inside quotes it belongs to the text,
    // and the quotes and the blanks around them are dropped.
    Typed t = TypeFields({"  a, b  ", "  \"a, b\"  "}, {Field::Text}, false);
    EXPECT_EQ(t.screen, "N  a, b|Redo from start|N  \"a, b\"||||||");
    EXPECT_EQ(t.values.Str(0), "a, b");
    t = TypeFields({"  left  "}, {Field::Text}, false);
    EXPECT_EQ(t.values.Str(0), "left");
}

TEST(FieldInput, IntegerOverflowAndRounding) {
    // 40000 is above 32767, the largest 16-bit integer, so "Overflow" comes before the new prompt.
    // 2.5 is accepted and becomes 2, not 3.
    Typed t = TypeFields({"40000", "2.5"}, {Field::Integer});
    EXPECT_EQ(t.screen, "N? 40000|Overflow|Redo from start|N? 2.5|||||");
    EXPECT_EQ(t.values.Int(0), 2);
    t = TypeFields({"1e39"}, {Field::Real});  // beyond the single range, a double like any other
    EXPECT_EQ(t.screen, "N? 1e39||||||||");
    EXPECT_EQ(t.values.Dbl(0), 1e39);
    t = TypeFields({"1e400", "7"}, {Field::Real});  // beyond the double range
    EXPECT_EQ(t.screen, "N? 1e400|Overflow|Redo from start|N? 7|||||");
    EXPECT_EQ(t.values.Dbl(0), 7);
}

TEST(FieldInput, BackspaceAndF10) {
    // Backspace takes off the 2, and the Left key changes neither the text nor the cursor, which
    // leaves "13".
    FreshConsole({"1", "2", "\b", "3", ExtendedKey(kScanLeft), "\r"});
    EXPECT_EQ(InputReal("", false, true), 13);
    EXPECT_EQ(RowText(1).substr(0, 3), "13 ");
    EXPECT_EQ(CursorColumn(), 3);  // StayOnLine: right after the typed text

    FreshConsole({"7", ExtendedKey(kScanF10)});
    // The carriage return in the F10 text ends the line; the script holds no Enter of its own. "7"
    // followed by "0,0,0" reads as 70, 0 and 0.
    F10Text("0,0,0\r");
    FieldValues v = FieldInput("", false, false, {Field::Real, Field::Real, Field::Real});
    EXPECT_EQ(v.Dbl(0), 70);  // F10 types its characters after what was typed
    EXPECT_EQ(RowText(1).substr(0, 7), "70,0,0 ");
}

TEST(FieldInput, EscClearsTheLineOrLeaves) {
    FreshConsole({"1", "2", "\x1b", "3", "\r"});
    EXPECT_EQ(InputReal("N", true), 3);  // the text cleared, on the screen too
    EXPECT_EQ(RowText(1).substr(0, 5), "N? 3 ");

    FreshConsole({"\x1b"});
    EXPECT_THROW(InputReal("N"), LeaveScreen);

    // a leave check that refuses keeps the line being read, and is asked each time
    int asked = 0;
    // The check refuses the first time and agrees the second. The first Esc is therefore ignored
    // and "5" is read; the Esc in the next read leaves.
    const auto outer = SetLeaveCheck([&] { return ++asked > 1; });
    FreshConsole({"\x1b", "5", "\r", "\x1b"});
    EXPECT_EQ(InputReal("N"), 5);
    EXPECT_THROW(InputReal("N"), LeaveScreen);
    EXPECT_EQ(asked, 2);
    // The check holds a reference to the local `asked`, so the earlier one must be back before
    // this test returns.
    SetLeaveCheck(outer);
}

TEST(FieldInput, EscHintOnABlankLastRowWhileTheLineIsRead) {
    FreshConsole({"\r"});
    TheScreen().At(25, 1) = Cell{'x', 7};  // the row is in use: no hint
    InputText("");
    EXPECT_EQ(RowText(25).substr(0, 3), "x  ");
    EXPECT_EQ(RowText(25).find(Cp737("Esc")), std::string::npos);
}

TEST(Keys, PauseLeavesTheKeyAndFlushEmpties) {
    FakeDevice& d = FreshConsole({"k"});
    PauseSeconds(3);
    EXPECT_EQ(d.now, 9 * 3600.0);  // ended by the key at once
    EXPECT_EQ(PollKey(), "k");
    EXPECT_EQ(PollKey(), "");
    PauseSeconds(2);
    EXPECT_NEAR(d.now, 9 * 3600.0 + 2, 1e-9);  // no key: the whole pause

    // A wait hands over one scripted key, so "b" is still in the script while "c" and "d" sit in
    // the keyboard. The flush empties only the keyboard.
    FreshConsole({"a", "b"});
    ReadKey();  // pulls "a"
    TheKeyboard().Push("c");
    TheKeyboard().Push("d");
    FlushKeys();
    EXPECT_EQ(ReadKey(), "b");
}

TEST(Keys, TimerAdvancesInTicks) {
    FakeDevice& d = FreshConsole();
    d.now = 100.0;
    EXPECT_NEAR(SecondsTimer(), std::floor(100.0 * 18.2) / 18.2, 1e-9);
    const double t = SecondsTimer();
    EXPECT_FALSE(WaitKeyOrTimer(t + 0.12));
    EXPECT_GT(SecondsTimer(), t + 0.12);
    // 0.12 s is 2.18 ticks at 18.2 a second, so the wait ends on the third tick, about 0.165 s on.
    EXPECT_NEAR(SecondsTimer() - t, 3 / 18.2, 1e-9);  // three ticks: the first past 0.12 s
}

TEST(ScreenUtilities, TonesAndTheSilencingSwitch) {
    FakeDevice& d = FreshConsole();
    RisingTones();
    FallingTones();
    // ASSERT stops the test here, since the lines below index up to 15. At the ends checked,
    // frequency times length is 50 on the way up (50·1, 400·0.125) and 150 on the way down
    // (400·0.375, 50·3).
    ASSERT_EQ(d.tones.size(), 16u);
    EXPECT_EQ(d.tones[0], (std::pair<double, double>{50, 1}));
    EXPECT_EQ(d.tones[7], (std::pair<double, double>{400, 0.125}));
    EXPECT_EQ(d.tones[8], (std::pair<double, double>{400, 0.375}));
    EXPECT_EQ(d.tones[15], (std::pair<double, double>{50, 3}));
    // The switch counts in either case and also in the middle of an argument.
    for (std::string arg : {"/B", "/b", "x/bw"}) {
        FakeDevice& quiet = FreshConsole({}, {arg});
        RisingTones();
        FallingTones();
        EXPECT_TRUE(quiet.tones.empty()) << arg;
    }
}

TEST(ScreenUtilities, CentreLineColumns) {
    struct Case {
        int length, column;
    };
    // The columns fit (80 - length) / 2 with halves going to the even number, and at least 1:
    // length 3 gives 38.5 and so 38, length 5 gives 37.5 and also 38, and length 90 gives -5 and
    // so 1.
    for (const Case& c : {Case{1, 40}, Case{3, 38}, Case{5, 38}, Case{7, 36}, Case{0, 40}, Case{78, 1},
                          Case{77, 2}, Case{90, 1}}) {
        FreshConsole();
        // CentreLine trims the caller's own text, which is why a variable is passed and compared
        // afterwards.
        Text t = "  " + Fill(c.length, 'q') + "  ";
        CentreLine(t);
        EXPECT_EQ(t, Fill(c.length, 'q'));
        const std::string row = RowText(1);
        const size_t first = row.find('q');
        EXPECT_EQ(c.length == 0 ? 40 : int(first) + 1, c.column) << c.length;
        // 90 characters run on to row 2, so the line end leaves the cursor on row 3.
        EXPECT_EQ(CursorRow(), c.length > 80 ? 3 : 2);
    }
    FreshConsole();
    MoveCursor(1, 60);
    CentreLine("ab");  // something stands further right: a fresh row
    EXPECT_EQ(RowText(2).substr(38, 2), "ab");
}

TEST(ScreenUtilities, TitleBoxAndRuleLine) {
    FreshConsole();
    Text title = "ABC";
    TitleBox(title);
    EXPECT_EQ(RowText(1), "╔" + std::string() + [] { std::string s; for (int i = 0; i < 78; ++i) s += "═"; return s; }() + "╗");
    EXPECT_EQ(RowText(2), "║" + Fill(38, ' ') + "ABC" + Fill(37, ' ') + "║");
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(CursorColumn(), 1);

    FreshConsole();
    Text longTitle = Fill(79, 't');
    TitleBox(longTitle);
    // The title is cut in the caller's variable to the 78 columns between the box's sides.
    EXPECT_EQ(longTitle.size(), 78u);
    EXPECT_EQ(RowText(2), "║" + Fill(78, 't') + "║");

    FreshConsole();
    MoveCursor(1, 30);
    RuleLine(8);
    // Fill repeats a single byte, and this sign takes three in UTF-8, so the row is put together
    // in a loop.
    std::string suns;
    for (int i = 0; i < 80; ++i) suns += "☼";
    EXPECT_EQ(RowText(2), suns);
    EXPECT_EQ(CursorRow(), 3);
}

TEST(ScreenUtilities, WaitAnyKeyDiscardsTypedAheadKeys) {
    FreshConsole({"late"});
    TheKeyboard().Push("early");
    WaitAnyKey();
    EXPECT_EQ(PollKey(), "");  // "early" flushed, "late" ended the wait
    EXPECT_EQ(RowText(25), Fill(80, ' '));
    EXPECT_EQ(TheScreen().At(25, 1).attr, 0x07);
}

TEST(ScreenUtilities, WaitAnyKeyStrip) {
    FreshConsole();
    // With no scripted key the wait throws RunEnded, which leaves the strip on the screen to be
    // examined; a key would have cleared it.
    try {
        WaitAnyKey();
    } catch (const RunEnded&) {
    }
    const std::string strip = RowText(25);
    EXPECT_EQ(strip.find("* Πατήστε ενα πλήκτρο *"), 29u);
    EXPECT_EQ(TheScreen().At(25, 1).attr, 0xE0);
    EXPECT_EQ(TheScreen().At(25, 79).attr, 0xE0);
    EXPECT_EQ(TheScreen().At(25, 80).attr, 0x07);
}

TEST(ScreenUtilities, TrimmedNumberTexts) {
    EXPECT_EQ(IntText(7), "7");
    EXPECT_EQ(IntText(-12), "-12");
    EXPECT_EQ(RealText(0.5f), ".5");
    EXPECT_EQ(RealText(-2.25f), "-2.25");
    // Seven significant digits are kept, so 12345678 is rounded and turns to exponent form.
    EXPECT_EQ(RealText(12345678.0f), "1.234568E+07");
}

TEST(Channels, FilesAreWrittenInUtf8WithCrLfAndReplacedOnClose) {
    FreshConsole();
    const auto dir = std::filesystem::temp_directory_path() / ("nuvra-ch-" + std::to_string(getpid()));
    // The process number in the name keeps test programs running at the same time out of each
    // other's folder.
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.dat").string();
    { std::ofstream(path) << "old"; }

    OpenOutput(1, Cp737(path));
    Channel(1).Print("Αβ"_t, false);
    Channel(1).Print(Fill(100), true);  // no line width in a file
    Channel(1).TabTo(5);
    Channel(1).PrintNumber(2.5f);
    Channel(1).NextZone();
    Channel(1).Print("z", true);
    EXPECT_EQ(FileBytes(path), "old");  // replaced only when closed
    CloseChannel(1);
    // TabTo(5) writes 4 blanks and the number is " 2.5 " with its sign blank and trailing blank, 9
    // columns in all. From column 10 the next zone starts at 15, hence 5 blanks before "z".
    EXPECT_EQ(FileBytes(path), "Αβ" + Fill(100) + "\r\n     2.5 " + Fill(5, ' ') + "z\r\n");

    OpenOutput(3, Cp737(path));
    Channel(3).Print("half", true);
    CloseAllChannels(false);  // a failure while writing: the earlier file stays
    EXPECT_EQ(FileBytes(path), "Αβ" + Fill(100) + "\r\n     2.5 " + Fill(5, ' ') + "z\r\n");
    // Only out.dat is left in the folder: the abandoned output leaves no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    try {
        OpenOutput(1, Cp737((dir / "no-such-folder" / "x").string()));
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_EQ(f.code, 76);
    }
    try {
        ReadTextFile(Cp737((dir / "missing").string()), 1000);
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_EQ(f.code, 53);
    }
    EXPECT_EQ(ReadTextFile(Cp737(path), 1000).substr(0, 2), "Αβ"_t);
    std::filesystem::remove_all(dir);
}

TEST(Channels, ScreenChannelAndPrinter) {
    FreshConsole();
    OpenOutput(1, "scrn:");
    Channel(1).Print("on screen", true);
    CloseChannel(1);
    EXPECT_EQ(RowText(1).substr(0, 9), "on screen");

    const auto out = std::filesystem::temp_directory_path() / ("nuvra-lp-" + std::to_string(getpid()));
    setenv("NUVRA_PRINTER", ("cat > " + out.string()).c_str(), 1);
    OpenOutput(3, "LPT1");
    Channel(3).Print("Σελίδα"_t, true);
    CloseChannel(3);
    EXPECT_EQ(FileBytes(out.string()), "Σελίδα\r\n");
    std::filesystem::remove(out);

    for (auto [command, code] : {std::pair{"exit 3", 25}, {"/no/such/printer", 68}}) {
        setenv("NUVRA_PRINTER", command, 1);
        OpenOutput(3, "lpt1");
        Channel(3).Print("x", true);
        try {
            // The command's failure must come out of the close: an exception from OpenOutput or
            // Print would escape this try and fail the test.
            CloseChannel(3);
            ADD_FAILURE() << command;
        } catch (const Failure& f) {
            EXPECT_EQ(f.code, code) << command;
        }
    }
    unsetenv("NUVRA_PRINTER");
}

// The items of a long run, from a fixed seed: mostly short ones, now and
// then empty or longer than a line, and line ends between them.
struct RunStep {
    std::string item;
    bool endLine;
};
std::vector<RunStep> RunSteps(size_t count) {
    std::vector<RunStep> steps;
    uint32_t seed = 1993;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        // Unsigned overflow wraps by definition, which gives the same steps on every machine.
        return seed >> 8;
    };
    for (size_t k = 0; k < count; ++k) {
        const uint32_t kind = next() % 64;
        // Of the 64 kinds, 0 to 3 give an empty item, 4 to 7 one of 70 to 109 characters, and the
        // rest 1 to 13.
        const size_t length = kind < 4 ? 0 : kind < 8 ? 70 + next() % 40 : 1 + next() % 13;
        steps.push_back({std::string(length, char('a' + k % 26)), next() % 40 == 0});
    }
    return steps;
}

// What a screen shows and keeps: its rows in order, the rows it pages back
// through, the print position and the count of scrolls.
std::vector<std::string> ScreenState() {
    // A copy, so that putting the rows in order does not touch the live screen.
    Screen s = TheScreen();
    s.InRowOrder();
    std::vector<std::string> state;
    for (size_t i = 0; i < s.scrolledAway.size(); ++i) {
        std::string row;
        for (const Cell& c : s.scrolledAway[i]) row += char(c.code);
        state.push_back(row);
    }
    for (int r = 1; r <= s.rows; ++r) {
        std::string row;
        for (int c = 1; c <= s.cols; ++c) row += char(s.At(r, c).code);
        state.push_back(row);
    }
    state.push_back(std::to_string(s.row) + "," + std::to_string(s.col) + "," + std::to_string(s.scrolls));
    return state;
}

TEST(PrintRun, LeavesTheScreenAsItemByItemPrintingLeavesIt) {
    struct Case {
        int row, column;  // where the run starts
        size_t steps;     // short runs, and runs past the rows kept
        // Step 0 satisfies the test k % flushEvery == 0, so each run flushes after its first step.
        // 1000000 is more than the steps of any case, which leaves just the final flush after
        // that.
        size_t flushEvery;
    };
    const Case cases[] = {{1, 1, 300, 1000000}, {10, 37, 2000, 7}, {24, 81, 500, 1000000},
                          {1, 1, 400000, 1000000}, {3, 20, 400000, 150000}, {24, 80, 400000, 1000000},
                          {25, 5, 400000, 1000000}};
    for (const Case& c : cases) {
        const std::vector<RunStep> steps = RunSteps(c.steps);
        // Used before both printings, so that they start from the same screen and the same cursor.
        auto start = [&] {
            FreshConsole();
            PrintText("before the run", false);
            MoveCursor(c.row, std::min(c.column, 80));
            // MoveCursor refuses column 81, so that start is reached by printing one character in
            // column 80, which leaves the wrap waiting.
            if (c.column > 80) PrintText("x", false);
        };
        start();
        for (const RunStep& step : steps) {
            PrintText(step.item, false);
            if (step.endLine) EndLine();
        }
        const std::vector<std::string> printed = ScreenState();
        start();
        PrintRun run(ScreenPrinter());
        for (size_t k = 0; k < steps.size(); ++k) {
            run.Items(steps[k].item);
            if (steps[k].endLine) run.EndLine();
            if (k % c.flushEvery == 0) run.Flush();
        }
        // Whatever the run still holds must be on the screen before the two states are compared.
        run.Flush();
        EXPECT_EQ(ScreenState(), printed) << c.row << "," << c.column << ", " << c.steps << " steps";
    }
}

TEST(PrintRun, PrintsToAFileItemByItem) {
    FreshConsole();
    const auto out = std::filesystem::temp_directory_path() / ("nuvra-run-" + std::to_string(getpid()));
    OpenOutput(3, out.string());
    PrintRun run(Channel(3));
    run.Items("a line longer than the screen: ", std::string(100, 'x'));
    run.EndLine();
    run.Item("next");
    // Flushed before the channel closes, or "next" could miss the file. No line end was asked for
    // after it, so the file ends without CR LF.
    run.Flush();
    CloseChannel(3);
    EXPECT_EQ(FileBytes(out.string()), "a line longer than the screen: " + std::string(100, 'x') + "\r\nnext");
    std::filesystem::remove(out);
}

}  // namespace

namespace {

TEST(CheckedArithmetic, FaultsRaiseTheirErrorNumbers) {
    struct Case {
        const char* what;
        double (*f)();
        // 0 stands for a calculation that must go through, as FailureCode returns when nothing is
        // thrown.
        int16_t code;
    };
    const Case cases[] = {
        {"1/0", [] { return double(Double(1) / Double(0)); }, 11},
        {"0/0", [] { return double(Double(0) / Double(0)); }, 11},
        {"overflow", [] { return double(Double(1e308) * Double(10)); }, 6},
        {"sum overflow", [] { return double(Double(1.7e308) + Double(1.7e308)); }, 6},
        {"beyond the single range is no overflow", [] { return double(Double(3e38) * Double(10)); }, 0},
        {"sqrt(-1)", [] { return double(Sqrt(Double(-1))); }, 5},
        {"log(0)", [] { return double(Log(Double(0))); }, 5},
        {"exp(1000)", [] { return double(Exp(Double(1000))); }, 6},
        {"(-8)^(1/3)", [] { return double(Power(Double(-8), Double(1.0 / 3))); }, 5},
        {"0^-1", [] { return double(Power(Double(0), Double(-1))); }, 11},
        {"underflow", [] { return double(Double(1e-300) * Double(1e-300)); }, 0},
        {"to int16", [] { return double(ToInt16(40000)); }, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(FailureCode(c.f), c.code) << c.what;
    EXPECT_EQ(double(Double(0.1) + Double(0.2)), 0.1 + 0.2);  // rounded to double, not to single
}

}  // namespace

TEST(RowTape, KeepsTheLatestRowsOldestFirstAndDropsTheOldest) {
    RowTape tape;
    // The row's number is split over code and attribute, so rows 256 apart still differ: 259 is
    // code 3, attribute 1.
    auto row = [](int n) { return std::vector<Cell>{Cell{uint8_t(n % 256), uint8_t(n / 256)}, Cell{'x', 7}}; };
    // Three rows too many, so rows 0, 1 and 2 drop out and index i holds row i + 3.
    const size_t total = RowTape::kKeptRows + 3;
    for (size_t n = 0; n < total; ++n) tape.push_back(row(int(n)).data(), 2);
    ASSERT_EQ(tape.size(), RowTape::kKeptRows);
    const RowTape copy = tape;  // a saved screen keeps its own rows
    tape.push_back(row(7).data(), 2);
    EXPECT_EQ(copy[0][0].code, 3);  // the newest row went to the tape, not the copy
    for (size_t i : {size_t(0), size_t(1), RowTape::kKeptRows - 1}) {
        const int n = int(i + 3);
        EXPECT_EQ(copy[i][0].code, uint8_t(n % 256)) << i;
    }
    // Assigning the copy back also undoes the extra push, so the same numbers hold for the tape
    // again.
    tape = copy;
    for (size_t i : {size_t(0), size_t(1), RowTape::kKeptRows - 1}) {
        const int n = int(i + 3);  // the three oldest went
        EXPECT_EQ(tape[i][0].code, uint8_t(n % 256)) << i;
        EXPECT_EQ(tape[i][0].attr, uint8_t(n / 256)) << i;
        EXPECT_EQ(tape[i].size(), 2u);
    }
    tape.clear();
    EXPECT_TRUE(tape.empty());
    tape.push_back(row(5).data(), 1);  // a grid of another width after a clear
    EXPECT_EQ(tape[0].size(), 1u);
    EXPECT_EQ(tape[0][0].code, 5);
}
