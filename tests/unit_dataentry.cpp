// Data files (items, records, the write form, the limit) and keyboard entry of
// series and pairs, over a fake device and a scratch folder.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_device.h"
#include "kit/dataentry.h"
#include "files/channels.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder for one test, removed afterwards.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep the folders apart, so tests that run at the
        // same time do not touch each other's files.
        dir_ = fs::temp_directory_path() /
               ("nuvra-de-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // Reading a data file may show questions and notices, so each test needs a console over
        // the fake device from the start.
        FreshConsole();
    }
    void TearDown() override { fs::remove_all(dir_); }

    Text Path(const std::string& name) const { return (dir_ / name).string(); }
    Text Write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps the line ends exactly as the test gives them. The unnamed stream
        // closes at the end of this statement, so the bytes are on disk before the path is handed
        // on.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const {
        // Binary again, so that CR LF written by the code under test can be compared byte for
        // byte. A file that cannot be opened reads as an empty text.
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

// The error number a call fails with, or 0.
template <typename F>
int FailureOf(F f) {
    // Other exceptions pass through to the test framework and fail the test there, instead of
    // being taken for an error number.
    try {
        f();
    } catch (const Failure& e) {
        return e.code;
    }
    return 0;
}

// Data begin at index 1 and slot 0 holds no value, so the first n values are slots 1 to n. The
// series must have at least n + 1 slots.
Series Values(const Series& s, int16_t n) { return Series(s.begin() + 1, s.begin() + 1 + n); }

// The rows of the screen that hold a text (UTF-8).
int RowsHolding(const std::string& text) {
    // Counts rows, not occurrences, and looks at one row at a time, so a text that wraps onto a
    // second row is not found.
    int count = 0;
    for (int r = 1; r <= 25; ++r) count += RowText(r).find(text) != std::string::npos;
    return count;
}

TEST_F(DataFiles, SeparatorsLineEndsAndRecordsAcrossLines) {
    struct Case {
        const char* bytes;
        Series one;                        // read as one series
        std::vector<std::pair<double, double>> pairs;  // read as pairs
    };
    // Blanks, commas and line ends all part items, and repeated ones count once. A pair may
    // straddle a line end: in "1 2,3" followed by "4" the second pair is (3, 4). Number forms with
    // D exponents, &H and a trailing % are read too: 2.5D-1 is .25 and &H10 is 16.
    const Case cases[] = {
        {"1 2,3\r\n4\r\n", {1, 2, 3, 4}, {{1, 2}, {3, 4}}},
        {"1 2,3\n4", {1, 2, 3, 4}, {{1, 2}, {3, 4}}},
        {"\r\n\r\n   1, 2 \r\n\r\n", {1, 2}, {{1, 2}}},
        {"1\n\n2\n3 4\n", {1, 2, 3, 4}, {{1, 2}, {3, 4}}},
        {"1.5 -2\r\n.5 -.25\r\n", {1.5, -2, .5, -.25}, {{1.5, -2}, {.5, -.25}}},
        {"1E3 2.5D-1 &H10 7%", {1000, .25, 16, 7}, {{1000, .25}, {16, 7}}},
        // a single line is a sequence, however many numbers it holds
        {"1,2,3,4", {1, 2, 3, 4}, {{1, 2}, {3, 4}}},
    };
    for (const Case& c : cases) {
        const Text name = Write("d.dat", c.bytes);
        Series x;
        const int16_t n = ReadDataFile(name, 1, x);
        EXPECT_EQ(Values(x, n), c.one) << c.bytes;
        Series px(1), py(1);
        const int16_t m = ReadDataFile(name, 2, px, &py);
        // The count must agree before the loop, which indexes the expected pairs by it.
        ASSERT_EQ(size_t(m), c.pairs.size()) << c.bytes;
        for (int16_t p = 1; p <= m; ++p) {
            EXPECT_EQ(px[size_t(p)], c.pairs[size_t(p - 1)].first) << c.bytes;
            EXPECT_EQ(py[size_t(p)], c.pairs[size_t(p - 1)].second) << c.bytes;
        }
    }
}

TEST_F(DataFiles, EmptyFilesAndFileErrors) {
    Series x, y;
    for (const char* bytes : {"", " \r\n , \t\r\n"}) {
        const Text name = Write("e.dat", bytes);
        EXPECT_EQ(FailureOf([&] { ReadDataFile(name, 1, x); }), kInputPastEnd);
        EXPECT_EQ(ReadDataFile(name, 2, x, &y), 0);
    }
    // a lone X at the end of a file of pairs reads past the end
    EXPECT_EQ(FailureOf([&] { ReadDataFile(Write("odd.dat", "1,2\r\n3\r\n"), 2, x, &y); }), kInputPastEnd);
    EXPECT_EQ(FailureOf([&] { ReadDataFile(Path("missing.dat"), 1, x); }), kFileNotFound);
    EXPECT_EQ(FailureOf([&] { ReadDataFile(Path("no-such-folder/d.dat"), 1, x); }), kPathNotFound);
    fs::create_directory(dir_ / "folder");
    EXPECT_EQ(FailureOf([&] { ReadDataFile(Path("folder"), 1, x); }), kPathFileAccess);
}

// Items come out as text or as numbers in whatever order the caller asks, from one position that
// moves forward. AtEnd looks beyond blanks and line ends, so the empty last line does not count as
// more data.
TEST_F(DataFiles, ItemReaderGivesTextsAndFailsPastTheEnd) {
    ItemReader in(Write("lp.dat", "MAX\r\n2 , 3\r\n-1.5E2,x7\r\n\r\n"));
    EXPECT_EQ(in.NextItem(), "MAX");
    EXPECT_EQ(in.NextReal(), 2);
    EXPECT_EQ(in.NextReal(), 3);
    EXPECT_FALSE(in.AtEnd());
    EXPECT_EQ(in.NextReal(), -150);
    EXPECT_EQ(in.NextItem(), "x7");
    EXPECT_TRUE(in.AtEnd());  // only separators remain
    EXPECT_EQ(FailureOf([&] { in.NextItem(); }), kInputPastEnd);
}

TEST_F(DataFiles, MillionNumbersAreReadInOnePass) {
    std::string bytes;
    // Ten numbers to a line, each running through 0 to 999. Every thousand adds up to 499500,
    // which gives the expected sum of 1000 times that.
    for (int i = 0; i < 1000000; ++i) bytes += std::to_string(i % 1000) + (i % 10 == 9 ? "\r\n" : ",");
    const Text name = Write("million.dat", bytes);
    const auto start = std::chrono::steady_clock::now();
    ItemReader in(name);
    double sum = 0;
    long items = 0;
    for (; !in.AtEnd(); ++items) sum += in.NextReal();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(items, 1000000);
    EXPECT_EQ(sum, 1000.0 * 499500);
    // About 0.3 s in a release build; a reader that copied the rest of the
    // text for every item would take minutes, sanitizers or not.
    EXPECT_LT(seconds, 60.0);
}

TEST(SeriesFigures, SumAndMeanKeepTheDigitsOfEveryValue) {
    struct Case {
        const char* what;
        Series x;
        double sum, high, mean;
    };
    const Case cases[] = {
        {"a value lost beside large ones in a plain sum", {0, 1e16, 1, -1e16}, 1, 1.0 / 3, 1.0 / 3},
        {"small values after a large one", {0, 1e8, 1e-9, 1e-9, 1e-9, -1e8}, 3e-9, 6e-10, 6e-10},
        {"integers", {0, 1000, 1001, 1002, 1003}, 4006, 1001.5, 1001.5},
    };
    for (const Case& c : cases) {
        const int16_t n = int16_t(c.x.size() - 1);
        const ScaledSum sum = SeriesSum(c.x, n);
        EXPECT_DOUBLE_EQ(std::ldexp(double(sum.scaled), sum.exponent), c.sum) << c.what;
        const SeriesMean m = MeanOf(c.x, n);
        EXPECT_DOUBLE_EQ(std::ldexp(double(m.high), m.exponent), c.high) << c.what;
        EXPECT_DOUBLE_EQ(m.Value(), c.mean) << c.what;
    }
    // Values whose mean a double cannot hold: its low part brings the
    // deviations to the digits of the values. The reference takes them from
    // the middle value, whose differences to the others are exact in double.
    const Series offset{0, 1000000000.1, 1000000000.2, 1000000000.3};
    const SeriesMean m = MeanOf(offset, 3);
    const long double middle = (offset[1] - offset[2]) + (offset[3] - offset[2]);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(std::ldexp(double(m.ScaledDeviationOf(offset[size_t(i)])), m.exponent), double((offset[size_t(i)] - offset[2]) - middle / 3),
                    1e-16) << i;
    EXPECT_NE(double(m.low), 0);
    EXPECT_EQ(FailureOf([] { MeanOf(Series{0}, 0); }), kDivisionByZero);
    // values whose sum a double cannot hold: the sum is kept scaled, the
    // mean and the deviations are what they are
    const ScaledSum huge = SeriesSum(Series{0, 1.5e308, 1.5e308}, 2);
    EXPECT_EQ(std::ldexp(double(huge.scaled), huge.exponent - 1), 1.5e308);
    const Series extreme{0, 1.5e308, 1.7e308, 1.6e308};
    EXPECT_DOUBLE_EQ(double(MeanOf(extreme, 3).Value()), 1.6e308);
    const SeriesMean big = MeanOf(extreme, 3);
    EXPECT_DOUBLE_EQ(std::ldexp(double(big.ScaledDeviationOf(1.7e308)), big.exponent), 1e307);
}

TEST_F(DataFiles, WriteFormAndReadingBack) {
    // Slot 0 is a filler in both series, and the count passed to SaveDataFile decides how much is
    // written. So the first file holds two pairs although x has ten values.
    Series x{0, 1, .5, 12, -.25, 12345678, 1e-8, 1000000.1, 0.1 + 0.2, -1.5e-300, 1e39};
    Series y{0, 2, -3, 0, 100, -1, 1};
    SaveDataFile(Path("pairs.dat"), 2, x, &y, 2);
    EXPECT_EQ(Read("pairs.dat"), "1,2\r\n.5,-3\r\n");
    SaveDataFile(Path("one.dat"), 1, x, nullptr, 10);
    // every digit a value needs, in the console's style
    EXPECT_EQ(Read("one.dat"), "1\r\n.5\r\n12\r\n-.25\r\n12345678\r\n1E-08\r\n1000000.1\r\n"
                               ".30000000000000004\r\n-1.5E-300\r\n1E+39\r\n");
    Series back;
    const int16_t n = ReadDataFile(Path("one.dat"), 1, back);
    // Exact equality holds because each value is written with as many digits as it needs to be
    // read back unchanged; 0.1 + 0.2 takes 17 of them.
    EXPECT_EQ(Values(back, n), Values(x, 10));  // bit for bit
    // the file is created anew; a name that cannot be created leaves nothing behind
    SaveDataFile(Path("one.dat"), 1, x, nullptr, 1);
    EXPECT_EQ(Read("one.dat"), "1\r\n");
    EXPECT_EQ(FailureOf([&] { SaveDataFile(Path("no-such-folder/x.dat"), 1, x, nullptr, 1); }), kPathNotFound);
    // Drops any channel the failed save may have left open, without completing its file, before
    // the folder is checked.
    CloseAllChannels(false);
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

TEST_F(DataFiles, ALongerFileIsReadUpToTheLimitWithANotice) {
    std::string values;
    // The value at index i is i itself, so the last slot tells at once how far the reading went.
    for (int i = 1; i <= kSeriesLimit; ++i) values += std::to_string(i) + "\r\n";
    Series x;
    EXPECT_EQ(ReadDataFile(Write("full.dat", values), 1, x), kSeriesLimit);
    EXPECT_EQ(RowsHolding("32767"), 0);  // exactly the limit: no notice
    SaveDataFile(Path("saved.dat"), 1, x, nullptr, kSeriesLimit);  // a full series is saved whole
    EXPECT_EQ(Read("saved.dat"), values);

    FreshConsole();
    // FreshConsole's result was not kept, so the device is fetched again. The cast is needed
    // because the clock is a member of the fake, and it holds only while a FakeDevice is
    // installed.
    FakeDevice& device = static_cast<FakeDevice&>(TheDevice());
    const double before = device.now;
    Series more;
    EXPECT_EQ(ReadDataFile(Write("more.dat", values + "5\r\n6\r\n"), 1, more), kSeriesLimit);
    // The limit counts values, and slot 0 comes on top of them.
    EXPECT_EQ(more.size(), size_t(kSeriesLimit) + 1);  // the series never grows past the limit
    EXPECT_EQ(more[kSeriesLimit], double(kSeriesLimit));
    EXPECT_EQ(RowsHolding("Χρησιμοποιήθηκαν μόνο οι πρώτες 32767 τιμές του αρχείου"), 1);
    EXPECT_GE(device.now - before, 3.0);  // the notice stays three seconds

    FreshConsole({"k"});  // a key ends the notice early and is used up
    Series px, py;
    // Twice 32767 numbers make exactly 32767 pairs, and "1 2" is one pair too many. The last pair
    // kept is (32766, 32767), hence the expected y.
    EXPECT_EQ(ReadDataFile(Write("pairs.dat", values + values + "1 2"), 2, px, &py), kSeriesLimit);
    EXPECT_EQ(py[kSeriesLimit], double(kSeriesLimit));
    EXPECT_EQ(RowsHolding("Χρησιμοποιήθηκαν μόνο τα πρώτα 32767 ζεύγη του αρχείου"), 1);
    EXPECT_TRUE(TheKeyboard().Empty());
}

// Keys that type each line and Enter.
std::vector<Text> Lines(const std::vector<std::string>& lines) {
    // Bytes are passed on as they are, with no conversion to the console's code page, so the
    // answers must be plain ASCII.
    std::vector<Text> keys;
    for (const std::string& line : lines) {
        for (char c : line) keys.push_back(Text(1, c));
        keys.push_back("\r");
    }
    return keys;
}

// Row r of the screen without its trailing blanks.
std::string Row(int r) {
    // On a blank row npos + 1 wraps to 0 and the whole text is erased, so the row compares equal
    // to "".
    std::string t = RowText(r);
    return t.erase(t.find_last_not_of(' ') + 1);
}

// The glyph is a string because block characters such as "▀" take several bytes in UTF-8; n counts
// glyphs, not bytes.
std::string Repeat(const std::string& glyph, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += glyph;
    return out;
}

// ---- spreadsheet tables -------------------------------------------------------------

// What a file reads as on the one-variable (k = 1) or a pair screen (k = 2),
// with the answers typed to the column question.
struct TableCase {
    const char* what;
    std::string bytes;
    int k;
    // Left empty where the file has just as many columns as are wanted, since then no question is
    // asked.
    std::vector<std::string> answers;
    Series x, y;
    const char* notice;  // the line shown after the reading, or ""
};

// Reads the case's file (written at `name`) with its answers typed.
void ExpectReadAs(const TableCase& c, const Text& name) {
    FakeDevice& device = FreshConsole(Lines(c.answers));
    Series x(1), y(1);
    const int16_t n = ReadDataFile(name, c.k, x, c.k == 2 ? &y : nullptr);
    EXPECT_EQ(Values(x, n), c.x) << c.what;
    if (c.k == 2) {
        EXPECT_EQ(Values(y, n), c.y) << c.what;
    }
    EXPECT_TRUE(device.script.empty()) << c.what << ": every answer asked for";
    if (*c.notice) EXPECT_EQ(RowsHolding(c.notice), 1) << c.what;
    else EXPECT_EQ(RowsHolding("Παραλείφθ"), 0) << c.what;
}

TEST_F(DataFiles, TablesAreReadByTheirColumns) {
    const TableCase cases[] = {
        {"comma, header, CR LF", "x,y\r\n1.5,2\r\n3,-4\r\n", 2, {}, {1.5, 3}, {2, -4}, ""},
        {"semicolons and decimal commas", "x;y\n1,5;2,25\n-3;4E-1\n", 2, {}, {1.5, -3}, {2.25, .4}, ""},
        {"tabs, decimal commas, a byte-order mark", "\xEF\xBB\xBF" "a\tb\r\n0,5\t1E3\r\n2\t3\r\n", 2, {},
         {.5, 2}, {1000, 3}, ""},
        {"CR line ends", "x,y\r1,2\r3,4\r", 2, {}, {1, 3}, {2, 4}, ""},
        {"LF line ends, no header, as wide as the records", "1;2\n3;4\n", 2, {}, {1, 3}, {2, 4}, ""},
        {"quoted fields and a Greek header: the second column", "\"Όνομα\";\"Τιμή\"\n\"Α; Β\";\"1,5\"\n\"Γ\";2\n", 1,
         {"2"}, {1.5, 2}, {}, ""},
        {"more columns: X and Y named", "id,x,y,z\n1,10,20,30\n2,11,21,31\n", 2, {"3,2"}, {20, 21}, {10, 11}, ""},
        {"more columns: one named", "id,x,y,z\n1,10,20,30\n2,11,21,31\n", 1, {"4"}, {30, 31}, {}, ""},
        {"no header: columns by number", "1,2,3\n4,5,6\n", 2, {"1,3"}, {1, 4}, {3, 6}, ""},
        {"answers out of range are asked again", "1,2,3\n4,5,6\n", 1, {"0", "4", "2"}, {2, 5}, {}, ""},
        {"the columns not chosen may hold words", "name,v\nabc,1\ndef,2\n", 1, {"2"}, {1, 2}, {}, ""},
        {"a header over one column", "v\n1\n2\n", 1, {}, {1, 2}, {}, ""},
        {"a file of pairs on the one-variable screen", "1,2\r\n3,4\r\n", 1, {"2"}, {2, 4}, {}, ""},
        {"missing values: skipped one by one", "a,b\n1,2\n,3\n4,\n5,6\n", 1, {"1"}, {1, 4, 5}, {},
         "Παραλείφθηκε 1 κενή τιμή του αρχείου"},
        {"missing values: whole rows skipped", "a,b\n1,2\n,3\n4,\n5,6\n\n", 2, {}, {1, 5}, {2, 6},
         "Παραλείφθηκαν 2 γραμμές του αρχείου με κενή τιμή"},
        {"a short row lacks its last field", "a;b;c\n1;2;3\n4;5\n", 2, {"2,3"}, {2}, {3},
         "Παραλείφθηκε 1 γραμμή του αρχείου με κενή τιμή"},
        {"a blank row is no row", "x,y\n1,2\n,\n3,4\n", 2, {}, {1, 3}, {2, 4}, ""},
    };
    for (const TableCase& c : cases) ExpectReadAs(c, Write("t.csv", c.bytes));
}

// Files as spreadsheets in Greek settings and R write them: grouped
// thousands, percentages, row names, missing words and padding.
TEST_F(DataFiles, FilesAsProgramsWriteThem) {
    const TableCase cases[] = {
        {"Greek export: grouping where the decimal mark is the comma", "Έσοδα;Ύψος\r\n85.337;163,9\r\n49.464,93;170\r\n",
         2, {}, {85337, 49464.93}, {163.9, 170}, ""},
        {"grouping where the decimal mark is the point", "\"sales\",\"h\"\n\"85,337.5\",1.5\n\"1,200\",2\n", 2, {},
         {85337.5, 1200}, {1.5, 2}, ""},
        {"percentages as the spreadsheet holds them", "Μερίδιο;Τιμή\r\n44,87%;1,5\r\n12,5 %;2\r\n", 2, {},
         {.4487, .125}, {1.5, 2}, ""},
        {"R write.csv: row names and NA", "\"\",\"x\",\"y\"\n\"1\",1.5,2\n\"2\",NA,3\n\"3\",2.5,4\n", 2, {"2,3"},
         {1.5, 2.5}, {2, 4}, "Παραλείφθηκε 1 γραμμή του αρχείου με κενή τιμή"},
        {"R write.csv2", "\"\";\"x\"\n\"1\";1,5\n\"2\";NA\n\"3\";2,5\n", 1, {"2"}, {1.5, 2.5}, {},
         "Παραλείφθηκε 1 κενή τιμή του αρχείου"},
        {"the words for a missing value", "a;b\n1;#N/A\n2;N/A\n3;nan\n4;.\n5;-\n na ;6\n7;8\n", 2, {}, {7}, {8},
         "Παραλείφθηκαν 6 γραμμές του αρχείου με κενή τιμή"},
        {"missing words in a series under a header", "x\r\n1\r\nNA\r\n-\r\n3\r\n", 1, {}, {1, 3}, {},
         "Παραλείφθηκαν 2 κενές τιμές του αρχείου"},
        {"a missing word in pairs of the own form", "1,NA\n2,3\n", 2, {}, {2}, {3},
         "Παραλείφθηκε 1 γραμμή του αρχείου με κενή τιμή"},
        {"a first row of missing values is no header", "NA;NA\n1;2\n3;4\n", 2, {}, {1, 3}, {2, 4},
         "Παραλείφθηκε 1 γραμμή του αρχείου με κενή τιμή"},
        {"LibreOffice pads the rows with separators", "x;y;;;\r\n1,5;2;;;\r\n2,5;3;;;\r\n", 2, {}, {1.5, 2.5},
         {2, 3}, ""},
    };
    for (const TableCase& c : cases) ExpectReadAs(c, Write("t.csv", c.bytes));
}

// Numbers that read either way: the question, its answers, and the answer
// kept for the same file.
TEST_F(DataFiles, AnAmbiguousDotIsAskedOncePerFile) {
    const std::string bytes = "a;b\n1.234;2\n2.000;3\n3.500;1\n";
    struct Case {
        const char* answer;
        Series x;
    };
    const Case cases[] = {{"1", {1234, 2000, 3500}}, {"2", {1.234, 2, 3.5}}};
    for (const Case& c : cases) {
        const Text name = Write(std::string("g") + c.answer + ".csv", bytes);
        FakeDevice& device = FreshConsole(Lines({"3", c.answer, "1"}));
        Series x(1);
        EXPECT_EQ(Values(x, ReadDataFile(name, 1, x)), c.x) << c.answer;
        EXPECT_EQ(Row(1), "Στο αρχείο '1.234': η τελεία χωρίζει χιλιάδες ή δεκαδικά;");
        EXPECT_EQ(Row(2), "> 1 = χιλιάδες (1234), 2 = δεκαδικά (1.234):3");  // asked again
        EXPECT_EQ(Row(3), "> 1 = χιλιάδες (1234), 2 = δεκαδικά (1.234):" + std::string(c.answer));
        EXPECT_TRUE(device.script.empty());
        // the same file again: no question, the same numbers
        FreshConsole(Lines({"1"}));
        Series again(1);
        EXPECT_EQ(Values(again, ReadDataFile(name, 1, again)), c.x) << c.answer;
        EXPECT_EQ(RowsHolding("χιλιάδες"), 0);
    }
    // grouping alone under a header between commas (ssconvert in Greek
    // settings) is asked about; the program's own pairs are not
    FreshConsole(Lines({"1"}));
    Series grouped(1);
    EXPECT_EQ(Values(grouped, ReadDataFile(Write("s.csv", "Έσοδα\n85.337\n49.465\n"), 1, grouped)),
              (Series{85337, 49465}));
    FakeDevice& own = FreshConsole();
    Series px(1), py(1);
    EXPECT_EQ(Values(px, ReadDataFile(Write("own.dat", "1.234,5\r\n2.000,3\r\n"), 2, px, &py)), (Series{1.234, 2}));
    EXPECT_EQ(RowsHolding("χιλιάδες"), 0);
    EXPECT_TRUE(own.script.empty());
    // a quoted comma in threes between commas is asked about as the comma
    FreshConsole(Lines({"2", "1"}));
    Series x(1);
    EXPECT_EQ(Values(x, ReadDataFile(Write("c.csv", "v,w\n\"1,250\",1\n"), 1, x)), Series{1.25});
    EXPECT_EQ(Row(1), "Στο αρχείο '1,250': το κόμμα χωρίζει χιλιάδες ή δεκαδικά;");
}

TEST_F(DataFiles, TheColumnQuestion) {
    FreshConsole(Lines({"9", "2,x", "2,3"}));
    Series x(1), y(1);
    ReadDataFile(Write("q.csv", "Έτος;Ύψος;Βάρος\n1990;1,7;70\n1991;1,8;80\n"), 2, x, &y);
    EXPECT_EQ(Row(1), "Στήλες: 1=Έτος  2=Ύψος  3=Βάρος");
    EXPECT_EQ(Row(2), "> Στήλες των Χ,Υ (1-3):9");  // refused: one column only
    EXPECT_EQ(Row(3), "Redo from start");
    EXPECT_EQ(Row(4), "> Στήλες των Χ,Υ (1-3):2,x");
    EXPECT_EQ(Row(5), "Redo from start");
    EXPECT_EQ(Row(6), "> Στήλες των Χ,Υ (1-3):2,3");
    EXPECT_EQ(Values(x, 2), (Series{1.7, 1.8}));
    EXPECT_EQ(Values(y, 2), (Series{70, 80}));
    // without a header only the numbers of the columns are offered
    FreshConsole(Lines({"0", "3"}));
    Series one(1);
    EXPECT_EQ(ReadDataFile(Write("n.csv", "1,2,3\n4,5,6\n"), 1, one), 2);
    EXPECT_EQ(Row(1), "> Στήλη των τιμών (1-3):0");
    EXPECT_EQ(Row(2), "> Στήλη των τιμών (1-3):3");
    EXPECT_EQ(Values(one, 2), (Series{3, 6}));
    // a character code page 737 lacks, in a file marked as UTF-8; long words cut
    FreshConsole(Lines({"2"}));
    ReadDataFile(Write("c.csv", "\xEF\xBB\xBFΚόστος (€);Τιμή σε χιλιάδες ευρώ ανά έτος\n1;2\n3;4\n"), 1, one);
    EXPECT_EQ(Row(1), "Στήλες: 1=Κόστος (?)  2=Τιμή σε χιλιάδες ευρ");
    EXPECT_EQ(Values(one, 2), (Series{2, 4}));
    // the header words of the columns read, for the graph's axes
    FreshConsole(Lines({"3,2"}));
    std::vector<Text> names;
    Series second(1);
    ReadDataFile(Write("n.csv", "Όνομα;Ύψος;Βάρος\nα;1;2\nβ;3;4\n"), 2, one, &second, &names);
    EXPECT_EQ(names, (std::vector<Text>{"Βάρος"_t, "Ύψος"_t}));
    // the same without the mark, and a plain Greek export in Windows-1253
    FreshConsole(Lines({"2"}));
    ReadDataFile(Write("u.csv", "Κόστος (€);Τιμή\n1;2\n"), 1, one);
    EXPECT_EQ(Row(1), "Στήλες: 1=Κόστος (?)  2=Τιμή");
    FreshConsole(Lines({"2"}));
    ReadDataFile(Write("w.csv", "\xBE\xF8\xEF\xF2 (cm);\xC2\xDC\xF1\xEF\xF2\r\n163,9;70\r\n"), 1, one);
    EXPECT_EQ(Row(1), "Στήλες: 1=Ύψος (cm)  2=Βάρος");
}

// A file refused by the line of its bad item: the message, a key, error 54.
struct Refusal {
    const char* what;
    std::string bytes;
    int k;
    std::vector<std::string> answers;
    const char* message;
};

TEST_F(DataFiles, ItemsThatAreNoNumberAreRefusedByTheirLine) {
    const Refusal cases[] = {
        {"a word in the program's own form", "1,2\r\n3,abc\r\n", 2, {}, "Γραμμή 2: το 'abc' δεν είναι αριθμός"},
        {"a number with letters after it", "1 2\n12abc 4\n", 2, {}, "Γραμμή 2: το '12abc' δεν είναι αριθμός"},
        {"a word in a table", "x;y\n1,5;2\n3;abc\n", 2, {}, "Γραμμή 3: το 'abc' δεν είναι αριθμός"},
        {"both decimal marks in a table", "x;y\n1,5;2\n3;4.5\n", 2, {}, "Γραμμή 2: το '1,5' δεν είναι αριθμός"},
        {"a percent sign after an exponent", "x;y\n1;5e1%\n", 2, {}, "Γραμμή 2: το '5e1%' δεν είναι αριθμός"},
        {"grouping by twos", "x;y\n1;12.34.567\n", 2, {}, "Γραμμή 2: το '12.34.567' δεν είναι αριθμός"},
        {"lines counted through a quoted header", "\"a\nb\",c\n1,2\nx,3\n", 2, {},
         "Γραμμή 4: το 'x' δεν είναι αριθμός"},
        {"a bad item beside an empty one", "a,b\n1,2\nz,\n", 2, {}, "Γραμμή 3: το 'z' δεν είναι αριθμός"},
        {"beyond the double range", "1 1E400\n", 1, {}, "Γραμμή 1: ο αριθμός '1E400' είναι εκτός ορίων"},
        {"an underflow to 0", "1\n0.5 1D-400\n", 1, {}, "Γραμμή 2: ο αριθμός '1D-400' είναι εκτός ορίων"},
        {"an underflow to 0 in a table", "x;y\n1;1e-400\n", 2, {}, "Γραμμή 2: ο αριθμός '1e-400' είναι εκτός ορίων"},
        {"a long item is cut", "h\n123456789012345678901234567890x\n", 1, {},
         "Γραμμή 2: το '12345678901234567890' δεν είναι αριθμός"},
    };
    for (const Refusal& c : cases) {
        std::vector<Text> keys = Lines(c.answers);
        keys.push_back("k");  // the key that ends the message
        FakeDevice& device = FreshConsole(keys);
        const Text name = Write("bad.dat", c.bytes);
        Series x(1), y(1);
        EXPECT_EQ(FailureOf([&] { ReadDataFile(name, c.k, x, &y); }), kBadFileMode) << c.what;
        EXPECT_EQ(RowsHolding(c.message), 1) << c.what;
        EXPECT_TRUE(device.script.empty()) << c.what << ": the message waits for the key";
    }
}

TEST_F(DataFiles, ItemFilesRefuseEmptyFieldsAndPassOverPadding) {
    // a spreadsheet's system: padding after the count, decimal commas
    ItemReader padded(Write("sys.csv", "2;;\r\n1,5;2;3\r\n4;5;6\r\n"));
    for (double expected : {2.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0}) EXPECT_EQ(padded.NextReal(), expected);
    EXPECT_TRUE(padded.AtEnd());

    ItemReader model(Write("lp.csv", "MAX;;\n2;;\n"));
    EXPECT_EQ(model.NextItem(), "MAX");  // the kind is read as text, not passed over as a header
    EXPECT_EQ(model.NextReal(), 2);

    ItemReader titled(Write("net.dat", "Δίκτυο έργου\n3\n"));
    EXPECT_EQ(titled.NextReal(), 3);  // a first line without numbers is a header

    // a whole model and nothing after it, or the first item left by its line
    ItemReader whole(Write("whole.dat", "1\r\n2 3\r\n\r\n"));
    for (int i = 0; i < 3; ++i) whole.NextReal();
    whole.ExpectEnd();
    FreshConsole({"k"});
    ItemReader longer(Write("longer.dat", "1\r\n2 3\r\n\r\n 4"));
    for (int i = 0; i < 3; ++i) longer.NextReal();
    EXPECT_EQ(FailureOf([&] { longer.ExpectEnd(); }), kBadFileMode);
    EXPECT_EQ(RowsHolding("Γραμμή 4: το '4' περισσεύει μετά το τέλος"), 1);

    FreshConsole({"k"});
    ItemReader gap(Write("gap.dat", "2\r\n1,,5\r\n"));
    EXPECT_EQ(gap.NextReal(), 2);
    EXPECT_EQ(gap.NextReal(), 1);
    EXPECT_EQ(FailureOf([&] { gap.NextReal(); }), kBadFileMode);
    EXPECT_EQ(RowsHolding("Γραμμή 2: κενό πεδίο, λείπει μια τιμή"), 1);
}

TEST_F(DataFiles, ObservationTablesPutTheChosenDependentVariableLast) {
    FreshConsole(Lines({"0", "1", ""}));
    ObservationItems table = ReadObservationItems(Write("obs.csv", "y,x1,x2\n3,1,2\n6,4,5\n"));
    EXPECT_EQ(Row(1), "Στήλες: 1=y  2=x1  3=x2");
    EXPECT_EQ(Row(3), "> Στήλη της εξαρτημένης μεταβλητής Υ (1-3):1");
    EXPECT_EQ(Row(4), "> Στήλες των Χ (<CR> = 2-3):");
    for (double expected : {2.0, 2.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) EXPECT_EQ(table.items.NextReal(), expected);
    EXPECT_TRUE(table.items.AtEnd());
    EXPECT_EQ(table.names, (std::vector<Text>{"x1", "x2"}));

    // the program's own form is read as it stands, no question asked
    FreshConsole();
    ObservationItems own = ReadObservationItems(Write("obs.dat", " 2 \r\n 2 \r\n 1  2  3 \r\n 4  5  6 \r\n"));
    for (double expected : {2.0, 2.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) EXPECT_EQ(own.items.NextReal(), expected);
    EXPECT_TRUE(own.names.empty());
}

// Tables as R and spreadsheets write them: which columns are offered and
// taken, and the rows passed over.
TEST_F(DataFiles, ObservationTablesOfferTheNumberColumns) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> answers;
        std::vector<double> items;
        std::vector<Text> names;
        const char* shown;  // a line the question shows
    };
    const Case cases[] = {
        {"R's row names are not offered", "\"\",\"a\",\"b\",\"y\"\n\"1\",1,2,3\n\"2\",4,5,6\n\"3\",7,8,10\n",
         {"y", ""}, {3, 2, 1, 2, 3, 4, 5, 6, 7, 8, 10}, {"a", "b"}, "> Στήλες των Χ (<CR> = 2-3):"},
        {"row names of text, a date and a name column, trailing padding",
         "\"\";Ημ/νία;Όνομα;x;y;;\nα;1/2/2024;Άννα;1;2;;\nβ;2/2/2024;Βασίλης;2;4,5;;\n", {"5", ""},
         {2, 1, 1, 2, 2, 4.5}, {"x"}, "> Στήλες των Χ (<CR> = 4):"},
        {"a list of ranges and words; Y and text refused", "y,a,b,c,d,e,name\n1,2,3,4,5,6,z\n",
         {"7", "1", "1-3", "2-3,7", "2, d,6"}, {1, 3, 2, 5, 6, 1}, {"a", "d", "e"}, "> Στήλες των Χ (<CR> = 2-6):2, d,6"},
        {"at most 99 X's", [] {
             std::string header = "y", row = "1";
             for (int c = 2; c <= 101; ++c) header += ",x" + std::to_string(c), row += "," + std::to_string(c);
             return header + "\n" + row + "\n";
         }(), {"1", "", "2-100"}, [] {
             std::vector<double> items{1, 99};
             for (int c = 2; c <= 100; ++c) items.push_back(c);
             items.push_back(1);
             return items;
         }(), [] {
             std::vector<Text> names;
             for (int c = 2; c <= 100; ++c) names.push_back("x" + std::to_string(c));
             return names;
         }(), "Το πολύ 99 μεταβλητές Χ"},
        {"missing values in the chosen columns pass the row over", "x;y;z\n1;2;a\nNA;3;b\n4;#N/A;\n5;6;c\n",
         {"2", "1"}, {2, 1, 1, 2, 5, 6}, {"x"}, "Παραλείφθηκαν 2 γραμμές του αρχείου με κενή τιμή"},
    };
    for (const Case& c : cases) {
        FakeDevice& device = FreshConsole(Lines(c.answers));
        ObservationItems file = ReadObservationItems(Write("o.csv", c.bytes));
        std::vector<double> items;
        while (!file.items.AtEnd()) items.push_back(file.items.NextReal());
        EXPECT_EQ(items, c.items) << c.what;
        EXPECT_EQ(file.names, c.names) << c.what;
        EXPECT_EQ(RowsHolding(c.shown), 1) << c.what;
        EXPECT_TRUE(device.script.empty()) << c.what;
    }
}

TEST(KeyboardEntry, SeriesRefusesZeroTextsOnly) {
    // An answer that comes to zero is asked again under the same number unless its text is exactly
    // "0", so "abc", "0.0", "00" and "-0" are not stored by mistake. "12abc" and "1 2" both read
    // as 12, and the empty answer ends the entry.
    FreshConsole(Lines({"5", "abc", "0.0", "00", "-0", "0", "12abc", "1 2", ""}));
    Series x;
    const int16_t n = EnterSeries(x);
    EXPECT_EQ(Values(x, n), (Series{5, 0, 12, 12}));
    const std::vector<std::string> rows = {
        "", "", Repeat("▀", 52), "Δωστε τις τιμες και μετα την τελευταια πατηστε Enter", Repeat("▄", 52), "",
        " 1 ? 5", " 2 ? abc", " 2 ? 0.0", " 2 ? 00", " 2 ? -0", " 2 ? 0", " 3 ? 12abc", " 4 ? 1 2", " 5 ?"};
    for (int r = 1; r <= int(rows.size()); ++r) EXPECT_EQ(Row(r), rows[size_t(r - 1)]) << "row " << r;
}

TEST(KeyboardEntry, SeriesEndsAtTheLimitAsIfTheNextAnswerWereEmpty) {
    std::vector<std::string> answers(size_t(kSeriesLimit), "1.5");
    // One answer more than fits, to show that it stays unread.
    answers.push_back("9");
    FakeDevice& device = FreshConsole(Lines(answers));
    Series x;
    EXPECT_EQ(EnterSeries(x), kSeriesLimit);
    EXPECT_EQ(x.size(), size_t(kSeriesLimit) + 1);
    EXPECT_EQ(x[kSeriesLimit], 1.5);
    EXPECT_EQ(Row(22), " 32767 ? 1.5");
    EXPECT_EQ(Row(23), "Συμπληρώθηκαν 32767 τιμές, το όριο: τέλος εισαγωγής");
    // The two keys left are the "9" and its Enter.
    EXPECT_EQ(device.script.size(), 2u);  // the answer after the limit is never asked for
}

TEST(KeyboardEntry, PairsRefuseOnlyTwoZeroTextsAndEndAtTheMark) {
    // "abc,xyz" comes to two zeros without being typed as such and is asked again, while "abc,5"
    // stores (0, 5) and "0,0" is a real pair. "1" lacks its second field, so the input itself asks
    // for the line again.
    std::vector<Text> keys = Lines({"abc,xyz", "abc,5", "0,0", "1", " 2.5 , -1 "});
    // No Enter follows in the script, so the text that F10 types has to finish the answer by
    // itself.
    keys.push_back(ExtendedKey(kScanF10));
    FreshConsole(keys);
    Series x, y;
    const int16_t n = EnterPairs(x, y);
    EXPECT_EQ(Values(x, n), (Series{0, 0, 2.5}));
    EXPECT_EQ(Values(y, n), (Series{5, 0, -1}));
    // The end mark is assigned to F10 only during the entry. Left in place, it would be typed into
    // later questions.
    EXPECT_EQ(TheKeyboard().F10(), "");
    const std::vector<std::string> rows = {
        "", Repeat("▀", 46), "Δώστε τιμές για τα Χ,Υ ανά δύο και μέσω κόμμα",
        "    Μετά την τελευταία τιμή πάτα F10 ('.,.')", Repeat("▀", 46), "",
        " 1 ? abc,xyz", " 1 ? abc,5", " 2 ? 0,0", " 3 ? 1", "Redo from start", "?  2.5 , -1", " 4 ? .,."};
    for (int r = 1; r <= int(rows.size()); ++r) EXPECT_EQ(Row(r), rows[size_t(r - 1)]) << "row " << r;

    // the end mark typed by hand, at the first pair: no data
    FreshConsole(Lines({".,."}));
    EXPECT_EQ(EnterPairs(x, y), 0);
}

TEST(KeyboardEntry, PairsEndAtTheLimitAndClearTheF10Text) {
    FreshConsole(Lines(std::vector<std::string>(size_t(kSeriesLimit), "1,2")));
    Series x, y;
    EXPECT_EQ(EnterPairs(x, y), kSeriesLimit);
    EXPECT_EQ(y[kSeriesLimit], 2);
    // The entry ended at the limit here, without the mark, and must clear the key on this way out
    // as well.
    EXPECT_EQ(TheKeyboard().F10(), "");
    EXPECT_EQ(Row(23), "Συμπληρώθηκαν 32767 ζεύγη, το όριο: τέλος εισαγωγής");
}

TEST(KeyboardEntry, SaveQuestions) {
    const auto dir = fs::temp_directory_path() / ("nuvra-save-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const Series x{0, 1, .5}, y{0, 2, -3};
    const std::string name = (dir / "s.dat").string();

    FreshConsole(Lines({""}));
    AskSaveSeries(x, 2);  // an empty answer: nothing saved
    EXPECT_EQ(Row(1), "> Ονομα Αρχειου Αποθηκευσης:");
    FreshConsole();
    AskSaveSeries(x, 0);  // no data: not even asked
    EXPECT_EQ(Row(1), "");
    EXPECT_TRUE(fs::is_empty(dir));

    FreshConsole(Lines({name}));
    AskSaveSeries(x, 2);
    std::ifstream one(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(one), {}), "1\r\n.5\r\n");

    const fs::path before = fs::current_path();
    fs::current_path(dir);
    FreshConsole(Lines({""}));
    AskSavePairs(x, y, 2);
    EXPECT_EQ(Row(1), "> Ονομα Αρχείου Αποθήκευσης:2VAR.DAT");
    EXPECT_EQ(CursorRow(), 2);
    std::ifstream pairs("2VAR.DAT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pairs), {}), "1,2\r\n.5,-3\r\n");
    fs::current_path(before);
    fs::remove_all(dir);
}

}  // namespace
