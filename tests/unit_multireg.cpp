// The entries of the polynomial regression and what they leave with the caller:
// the hand-over of pairs (the order is asked first, the data kept), and the
// data-present flag set only by a completed pass. Over a fake device, without
// graphics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fake_device.h"
#include "shell/methods.h"
#include "shell/nuvra.h"

namespace {

// One key for each character.
std::vector<Text> Keys(const std::string& typed) {
    std::vector<Text> keys;
    for (char c : Cp737(typed)) keys.emplace_back(1, c);
    return keys;
}

bool ScreenHolds(const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (RowText(r).find(text) != std::string::npos) return true;
    return false;
}

// Six pairs at positions 1..6 of series of the two-variable capacity.
struct Pairs {
    Series x = Series(251);
    Series y = Series(251);
    int16_t n = 6;
    std::vector<Text> names;
    Pairs() {
        const double ys[] = {2.1, 3.9, 6.2, 7.8, 10.1, 12.2};
        for (int i = 1; i <= 6; ++i) {
            x[size_t(i)] = i;
            y[size_t(i)] = ys[i - 1];
        }
    }
};

class PolynomialEntries : public ::testing::Test {
protected:
    void SetUp() override { KeepGraphicsMode(0); }
};

TEST_F(PolynomialEntries, HandOverAsksTheOrderFirstAndLeavesTheDataAsTheyWere) {
    Pairs p;
    const Pairs before;
    int16_t present = 1;
    FreshConsole(Keys("0\r"));
    RunPolynomialRegression(p.x, p.y, p.n, present, p.names);
    EXPECT_TRUE(RowText(5).starts_with("> Τάξη του πολυωνύμου:0 "));
    EXPECT_FALSE(ScreenHolds("Αρχείο Δεδομένων"));
    EXPECT_EQ(present, 1);
    EXPECT_EQ(p.n, 6);
    EXPECT_EQ(p.x, before.x);
    EXPECT_EQ(p.y, before.y);
}

TEST_F(PolynomialEntries, EveryPassOfTheHandOverFitsTheSameData) {
    Pairs p;
    const Pairs before;
    int16_t present = 1;
    // order 2, the key after the report, the end of the evaluation loop, no
    // report file; then order 3 in the same way; then 0. A data-source question
    // would take these keys as a file name and fail.
    FreshConsole(Keys("2\r \r\x1b" "3\r \r\x1b" "0\r"));
    RunPolynomialRegression(p.x, p.y, p.n, present, p.names);
    EXPECT_TRUE(RowText(5).starts_with("> Τάξη του πολυωνύμου:0 "));
    EXPECT_EQ(p.n, 6);
    EXPECT_EQ(p.x, before.x);
    EXPECT_EQ(p.y, before.y);
}

class PolynomialFromFile : public PolynomialEntries {
protected:
    void SetUp() override {
        PolynomialEntries::SetUp();
        path_ = std::filesystem::temp_directory_path() / ("nuvra-mr-" + std::to_string(getpid()) + ".dat");
        std::ofstream(path_, std::ios::binary) << "1,2\r\n2,3\r\n3,5\r\n4,4\r\n";
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::filesystem::path path_;
};

TEST_F(PolynomialFromFile, FlagIsSetOnlyByACompletedPass) {
    const struct {
        const char* afterName;
        int16_t present;
    } cases[] = {
        {"0\r", 0},              // order 0 straight after the file: no pass completed
        {"2\r \r\x1b" "0\r", 1},  // one completed pass, then order 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterName);
        Series x(2, 7.0), y(2, 7.0);
        int16_t n = 0, present = 0;
        std::vector<Text> names{"old"};
        FreshConsole(Keys(path_.string() + "\r" + c.afterName));
        RunPolynomialRegression(x, y, n, present, names);
        EXPECT_TRUE(names.empty());  // the file has no header: none of the last data's words stay
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(n, 4);
        // resized to the capacity of 250 pairs and cleared before reading
        ASSERT_EQ(x.size(), 251u);
        EXPECT_EQ(x[0], 0.0);
        EXPECT_EQ(y[5], 0.0);
        EXPECT_EQ(Series(x.begin() + 1, x.begin() + 5), (Series{1, 2, 3, 4}));
        EXPECT_EQ(Series(y.begin() + 1, y.begin() + 5), (Series{2, 3, 5, 4}));
    }
}

}  // namespace
