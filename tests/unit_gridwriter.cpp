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
    EXPECT_EQ(Update(), "\x1b[2;3H\x1b[K\x1b[1H");
    Put(2, 3, "xy");  // what was erased counts as sent blanks
    EXPECT_EQ(Update(), "\x1b[2;3Hxy\x1b[1H");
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

}  // namespace
}  // namespace terminal
