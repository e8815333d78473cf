// The numbered files of the keeping folders: the first number whose names are
// all free, nothing written through what stands under a name, and nothing
// left when writing fails; in a scratch folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "graphs/graphsave.h"
#include "files/keptfiles.h"
#include "graphs/reportgraph.h"
#include "failure_code.h"
#include "fake_device.h"
#include "file_bytes.h"

namespace {

namespace fs = std::filesystem;

// Runs NumberedFiles and SaveGraphicsScreen on a real scratch folder and judges them by the names
// and bytes left on disk. SetUp gives each test its own folder and a fresh console; the test
// plants what is in the way, lets the code write, and compares the listing from Names. A
// NumberedFiles object settles its number when constructed, then takes Write calls and at last
// Keep. The inner blocks end its life, and that of a FileSizeLimit, before the folder is checked.
class KeptFiles : public ::testing::Test {
public:
    void SetUp() override {
        static int count = 0;
        // The process id keeps parallel runs apart, the counter the tests within one run.
        dir_ = fs::temp_directory_path() / ("nuvra-k" + std::to_string(getpid()) + "-" + std::to_string(++count));
        fs::create_directories(dir_ / "outside");
        FreshConsole();
    }
    void TearDown() override {
        // The environment outlives the test, so a folder set here would still direct later graph
        // saves.
        unsetenv("NUVRA_GRAPH_DIR");
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Plant(const std::string& name, const std::string& bytes) const { std::ofstream(Path(name)) << bytes; }
    // The names in the folder, the planted "outside" folder's own included.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(fs::relative(e.path(), dir_));
        // Directory iteration has no fixed order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// A file-size limit makes the writes beyond it fail as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered: the hard one stays, so the destructor may raise the soft
        // limit again without privileges. The limit holds for the whole process, so keep the
        // object's scope small.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST_F(KeptFiles, WhatStandsUnderANamePassesItsNumberOver) {
    struct Case {
        const char* what;
        std::function<void(KeptFiles&)> plant;
    };
    // A dangling link looks absent to a check that follows links, and opening a FIFO for writing
    // can block until a reader comes.
    const Case cases[] = {
        {"a file", [](KeptFiles& t) { t.Plant("table-001.csv", "kept"); }},
        {"a dangling link", [](KeptFiles& t) { symlink(t.Path("outside/made").c_str(), t.Path("table-001.csv").c_str()); }},
        {"a link to a file", [](KeptFiles& t) {
             t.Plant("outside/victim", "kept");
             symlink(t.Path("outside/victim").c_str(), t.Path("table-001.csv").c_str());
         }},
        {"a FIFO", [](KeptFiles& t) { mkfifo(t.Path("table-001.csv").c_str(), 0666); }},
        {"a folder", [](KeptFiles& t) { fs::create_directory(t.Path("table-001.csv")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case plants the same name, so each must start from an empty folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "outside");
        c.plant(*this);
        const auto before = Names();
        {
            NumberedFiles file(dir_.string(), "table", {".csv"});
            EXPECT_EQ(file.Path(0), Path("table-002.csv"));
            file.Write(0, "new\r\n");
            file.Keep();
        }
        EXPECT_EQ(FileBytes(Path("table-002.csv")), "new\r\n");
        // Exactly one name may be added; a file made through the dangling link would show up as
        // outside/made.
        auto after = before;
        after.push_back("table-002.csv");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Names(), after);
        if (fs::exists(Path("outside/victim"))) {
            EXPECT_EQ(FileBytes(Path("outside/victim")), "kept");
        }
    }
}

TEST_F(KeptFiles, ANumberIsFreeOnlyWhenAllItsNamesAre) {
    symlink(Path("outside/victim").c_str(), Path("graph-001.pdf").c_str());  // a reserved name only
    Plant("graph-002-report.png", "");
    // The first list holds the names to be written, the second names that only have to be free.
    // Number 1 falls to the .pdf and number 2 to the report, though no .png exists yet.
    NumberedFiles graph(dir_.string(), "graph", {".png"}, {".svg", ".pdf", "-report.png"});
    EXPECT_EQ(graph.Path(0), Path("graph-003.png"));
}

TEST_F(KeptFiles, AFailedWriteRemovesEveryFileOfTheNumber) {
    {
        // Declared before the files, so the limit still holds while they are cleaned up. The 5
        // bytes of the first file fit into 64, the 1000 of the second do not.
        const FileSizeLimit limit(64);
        NumberedFiles graph(dir_.string(), "graph", {".png", ".svg"});
        graph.Write(0, "small");
        EXPECT_EQ(FailureCode([&] { graph.Write(1, std::string(1000, 'x')); }), kDiskFull);
    }
    // The first file was written completely and must go all the same.
    EXPECT_EQ(Names(), std::vector<std::string>{"outside"});
}

TEST_F(KeptFiles, ANameReplacedMeanwhileIsNotRemoved) {
    {
        NumberedFiles table(dir_.string(), "table", {".csv"});
        // The name now belongs to another file, and without Keep the object must not delete it on
        // its way out.
        fs::remove(Path("table-001.csv"));
        Plant("table-001.csv", "someone else's");
    }
    EXPECT_EQ(FileBytes(Path("table-001.csv")), "someone else's");
}

TEST_F(KeptFiles, AGraphScreenKeepsItsFourNamesTogether) {
    setenv("NUVRA_GRAPH_DIR", dir_.c_str(), 1);
    SetScreenMode(9);
    symlink(Path("outside/victim").c_str(), Path("graph-001.svg").c_str());
    const ReportGraph report{"t", "s", "X", "Y", {{1, 2}, {2, 4}}, {{1, 2}, {2, 4}}};
    EXPECT_EQ(SaveGraphicsScreen(&report), Path("graph-002.png"));
    EXPECT_EQ(SaveGraphicsScreen(), Path("graph-003.png"));
    // With a report a number gets four files, without one just the .png. The report comes first in
    // the list because '-' sorts before '.'.
    EXPECT_EQ(Names(), (std::vector<std::string>{"graph-001.svg", "graph-002-report.png", "graph-002.pdf",
                                                 "graph-002.png", "graph-002.svg", "graph-003.png", "outside"}));
    {
        const FileSizeLimit limit(4096);  // the screen's PNG fits, the report's does not
        EXPECT_EQ(FailureCode([&] { SaveGraphicsScreen(&report); }), kDiskFull);
    }
    // The screen's picture, already written under number 4, goes when the report's fails.
    EXPECT_FALSE(fs::exists(Path("graph-004.png")));
    EXPECT_FALSE(fs::exists(Path("outside/victim")));
    SetScreenMode(0);
}

}  // namespace
