// The grid writer's bytes: only changed cells, the shortest moves and
// attribute changes, and the terminal handed back as curses believes it.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "devices/terminal/gridwriter.h"
#include "devices/terminal/painter.h"

namespace terminal {
namespace {

TEST(StyleChange, OnlyTheParametersThatChangeOrAResetWhereShorter) {
    const Style normal{false, false, false, 37, 40};
    const Style bar{false, false, false, 30, 47};
    const Style bright{true, true, false, 97, 40};
    struct Case {
        std::optional<Style> from;
        Style to;
        const char* bytes;
    };
    const Case cases[] = {
        {std::nullopt, normal, "\x1b[0;37;40m"},   // not known: from a reset
        {normal, normal, ""},
        {normal, bar, "\x1b[30;47m"},
        {bar, normal, "\x1b[37;40m"},
        {normal, bright, "\x1b[1;5;97m"},
        {bright, normal, "\x1b[0;37;40m"},         // shorter than 22;25;37
        {Style{true, false, false, 37, 40}, normal, "\x1b[22m"},
        {Style{false, false, true, 0, 0}, Style(), "\x1b[0m"},  // plain: reverse off by a reset
    };
    for (const Case& c : cases) EXPECT_EQ(StyleChange(c.from, c.to), c.bytes) << c.bytes;
}

// A painter that was never started: the plain palette (bold and reverse only).
class GridWriterTest : public ::testing::Test {
protected:
    GridWriterTest() {
        screen.rows = 3;
        screen.cols = 10;
        screen.cells.assign(30, Cell{' ', 7});
        writer.Forget();
    }
    void Put(int r, int c, const char* text, uint8_t attr = 7) {
        for (int i = 0; text[i]; ++i) screen.At(r, c + i) = Cell{uint8_t(text[i]), attr};
    }
    std::string Update() { return writer.Update(screen, place); }

    Painter painter;
    GridWriter writer{painter};
    Screen screen;
    GridPlace place{{0, 0}, 3, 10, true, false, true};
};

TEST_F(GridWriterTest, SendsOnlyTheChangedCellsAndLeavesTheCursorAtThePrintPosition) {
    Put(2, 3, "ab");
    screen.row = 3;
    screen.col = 1;
    EXPECT_EQ(Update(), "\x1b[2;3Hab\x1b[3H");
    EXPECT_EQ(Update(), "");  // nothing changed, the cursor stands
    Put(2, 4, "c");
    EXPECT_EQ(Update(), "\x1b[2;4Hc\x1b[3H");
}

TEST_F(GridWriterTest, ShortGapsOfTheSameLookAreRedrawnLongOnesSkipped) {
    Put(1, 1, "a");
    Put(1, 3, "b");   // one unchanged blank between: redrawn, shorter than a move
    Put(1, 10, "c");  // six between: a move
    screen.row = 1;
    screen.col = 10;
    EXPECT_EQ(Update(), "a b\x1b[6Cc\x1b[1;10H");  // the cursor was at home after the clear
}

TEST_F(GridWriterTest, AttributesChangeOnlyWhereTheLookDoes) {
    Put(1, 1, "ab", 7 + 32);  // reverse video in the plain palette
    Put(1, 3, "c");
    screen.row = 1;
    screen.col = 4;
    EXPECT_EQ(Update(), "\x1b[7mab\x1b[0mc");  // a reset is shorter than 27
}

TEST_F(GridWriterTest, ABlankTailIsErasedToTheLineEnd) {
    Put(2, 1, "abcdefghij");
    screen.row = 1;
    screen.col = 1;
    Update();
    Put(2, 3, "        ");
    EXPECT_EQ(Update(), "\x1b[2;3H\x1b[K\x1b[H");  // home without its parameter
    Put(2, 3, "xy");  // what was erased counts as sent blanks
    EXPECT_EQ(Update(), "\x1b[2;3Hxy\x1b[H");
}

TEST_F(GridWriterTest, TheLastColumnLeavesTheCursorUnknownAndTheCornerMayBeSkipped) {
    Put(1, 10, "a");
    Put(3, 10, "z");
    place.cornerWraps = true;  // writing the corner would scroll the terminal
    screen.row = 1;
    screen.col = 5;
    EXPECT_EQ(Update(), "\x1b[9Ca\x1b[1;5H");  // after the last column: a whole move
}

TEST_F(GridWriterTest, ReleaseGivesTheNormalLookAndHomeOnlyAfterWriting) {
    EXPECT_EQ(writer.Release(), "");
    Put(1, 1, "a", 7 + 32);
    screen.row = 2;
    screen.col = 2;
    Update();
    EXPECT_EQ(writer.Release(), "\x1b[0m\x1b[H");
    EXPECT_EQ(writer.Release(), "");
}

TEST_F(GridWriterTest, AGridOfAnotherSizeWithoutAClearIsClearedFirst) {
    Put(1, 1, "a");
    Update();
    screen.SetTextSize(2, 5);
    EXPECT_EQ(Update(), "\x1b[H\x1b[2J");
}

// One row of 40 cells drawn over another on a terminal that can erase and
// repeat characters; the bytes from the terminal's semantics: the cursor
// starts at home, ends at the print position (row 1, column 1 unless told).
TEST(GridWriterRuns, RepeatsEraseAndMovesWhereTheyAreShorter) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        uint8_t attr;  // of the after row's cells
        bool erases, repeats;
        const char* bytes;
        int printCol = 1;
    };
    const std::string line40(40, '=');
    const Case cases[] = {
        {"a run is repeated, and a carriage return goes home", "", "========", 7, true, true, "=\x1b[7b\r"},
        {"a short run is cheaper sent", "", "===", 7, true, true, "===\r"},
        {"a run of a character beyond ASCII is sent as it is", "", "\xcd\xcd\xcd\xcd", 7, true, true,
         "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\r"},
        {"no repeat where the terminal has none", "", "=====", 7, true, false, "=====\r"},
        {"a run stops short of the last column", "", line40.c_str(), 7, true, true, "=\x1b[38b=\x1b[H"},
        {"a blank run with nothing after it is erased, the cursor staying", "abcdefghij", "a      hij", 7, true, true,
         "a\x1b[6X\r"},
        {"a blank run before more changes is repeated", "xxxxxxxxxxxxxxxxxxxx", "            xxxxxxxy", 7, true, true,
         " \x1b[11b\x1b[7Cy\r"},
        {"without repeats it is erased and stepped over", "xxxxxxxxxxxxxxxxxxxx", "            xxxxxxxy", 7, true,
         false, "\x1b[12X\x1b[20Gy\r"},
        {"reverse video blanks are never erased", "", "      ", 7 + 32, true, false, "\x1b[7m      \r"},
        {"a cell of another attribute with the same look is not resent", "ab", "ab", 2, true, true, ""},
        {"one step back is the shortest move", "abcdef", "abcdeX", 7, true, true, "\x1b[6GX\x1b[D", 6},
    };
    for (const Case& c : cases) {
        Painter painter;  // not started: the plain palette (bold and reverse only)
        GridWriter writer{painter};
        writer.Forget();
        Screen screen;
        screen.rows = 1;
        screen.cols = 40;
        screen.cells.assign(40, Cell{' ', 7});
        screen.row = screen.col = 1;
        const GridPlace place{{0, 0}, 1, 40, true, false, true, c.erases, c.repeats};
        for (int i = 0; c.before[i]; ++i) screen.At(1, 1 + i) = Cell{uint8_t(c.before[i]), 7};
        writer.Update(screen, place);
        for (int i = 0; c.after[i]; ++i) screen.At(1, 1 + i) = Cell{uint8_t(c.after[i]), c.attr};
        screen.col = c.printCol;
        EXPECT_EQ(writer.Update(screen, place), c.bytes) << c.name;
    }
}

}  // namespace
}  // namespace terminal
