// Tones: the WAV file's layout, each tone's length and frequency, what stands
// at the WAV file's name, and the silence of a sink without a sound device.
#include "devices/sound.h"
#include "fake_device.h"
#include "file_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 18.2;

struct ToneCall {
    double hz;
    double ticks;
};

struct Wav {
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "nuvra_" + std::to_string(getpid()) + "_" + name;
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

// Reads a 16-bit mono PCM WAV file whose header sizes agree with the file's length.
void ReadWav(const std::string& path, Wav& wav) {
    const std::string b = FileBytes(path);
    ASSERT_GE(b.size(), 44u) << path;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(b, 16, 4), 16u);
    EXPECT_EQ(Le(b, 20, 2), 1u) << "PCM";
    EXPECT_EQ(Le(b, 22, 2), 1u) << "mono";
    wav.rate = Le(b, 24, 4);
    EXPECT_EQ(Le(b, 28, 4), wav.rate * 2) << "bytes per second";
    EXPECT_EQ(Le(b, 32, 2), 2u) << "block align";
    EXPECT_EQ(Le(b, 34, 2), 16u) << "bits";
    EXPECT_EQ(b.substr(36, 4), "data");
    ASSERT_EQ(Le(b, 40, 4), b.size() - 44);
    wav.samples.clear();
    for (size_t at = 44; at + 1 < b.size(); at += 2) wav.samples.push_back(int16_t(Le(b, at, 2)));
}

size_t ExpectedSamples(double ticks, uint32_t rate) {
    return ticks > 0 ? size_t(std::llround(ticks * rate / kTicksPerSecond)) : 0;
}

// Checks samples [begin, begin + count) as one tone: a square wave of `hz` that
// starts high and changes sign every half period (within a sample), or silence
// for a frequency above half the sample rate.
void ExpectTone(const Wav& wav, size_t begin, size_t count, double hz) {
    ASSERT_LE(begin + count, wav.samples.size());
    const auto at = [&](size_t i) { return wav.samples[begin + i]; };
    if (hz >= wav.rate / 2.0) {
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(at(i), 0) << hz << " Hz, sample " << i;
        return;
    }
    if (count == 0) return;
    EXPECT_GT(at(0), 0) << hz << " Hz starts high";
    const double halfPeriod = wav.rate / (2 * hz);
    size_t changes = 0;
    for (size_t i = 1; i < count; ++i) {
        ASSERT_NE(at(i), 0);
        if ((at(i) > 0) == (at(i - 1) > 0)) continue;
        ++changes;
        EXPECT_NEAR(double(i), changes * halfPeriod, 1.0) << hz << " Hz, sign change " << changes;
    }
    EXPECT_NEAR(double(changes), std::floor((count - 1) / halfPeriod), 1.0) << hz << " Hz";
}

// The two signal sequences: 50 to 400 Hz in ever shorter tones, then back down
// in ever longer ones, as short as 1/8 tick.
std::vector<ToneCall> RisingThenFalling() {
    std::vector<ToneCall> tones;
    for (int i = 1; i <= 8; ++i) tones.push_back({50.0 * i, 1.0 / i});
    for (int i = 8; i >= 1; --i) tones.push_back({50.0 * i, 3.0 / i});
    return tones;
}

TEST(WavToneSink, SequenceHasEveryToneAtItsLengthAndFrequency) {
    const std::string path = TempPath("sequence.wav");
    const auto tones = RisingThenFalling();
    {
        WavToneSink sink(path);
        for (const auto& t : tones) sink.Play(t.hz, t.ticks);
        sink.Drain();
    }
    Wav wav;
    ASSERT_NO_FATAL_FAILURE(ReadWav(path, wav));
    EXPECT_EQ(wav.rate, uint32_t(kToneSampleRate));
    size_t begin = 0;
    for (const auto& t : tones) {
        const size_t count = ExpectedSamples(t.ticks, wav.rate);
        ASSERT_NO_FATAL_FAILURE(ExpectTone(wav, begin, count, t.hz));
        begin += count;
    }
    EXPECT_EQ(wav.samples.size(), begin);
    std::remove(path.c_str());
}

// Read back while the sink is still open, as after a killed program.
TEST(WavToneSink, FileIsValidAfterEveryToneIncludingEdgeCases) {
    const std::string path = TempPath("edges.wav");
    WavToneSink sink(path);
    Wav wav;
    ASSERT_NO_FATAL_FAILURE(ReadWav(path, wav));
    EXPECT_TRUE(wav.samples.empty());
    const ToneCall cases[] = {
        {37, 1},          // lowest frequency
        {32767, 1},       // too high to sample: silence of the same length
        {400, 0.125},     // shortest tone of the sequences
        {15000, 0.25},    // a few samples per period
        {440, 0},         // no duration: nothing
        {440, -1},
        {440, std::nan("")},
        {1000, 2.5},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.hz << " Hz, " << t.ticks << " ticks");
        const size_t before = wav.samples.size();
        sink.Play(t.hz, t.ticks);
        ASSERT_NO_FATAL_FAILURE(ReadWav(path, wav));
        const size_t count = ExpectedSamples(t.ticks, wav.rate);
        ASSERT_EQ(wav.samples.size(), before + count);
        ASSERT_NO_FATAL_FAILURE(ExpectTone(wav, before, count, t.hz));
    }
    std::remove(path.c_str());
}

// Environment variables, put back as they were when it goes.
class KeptVariables {
public:
    explicit KeptVariables(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* v = std::getenv(name);
            kept_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~KeptVariables() {
        for (const auto& [name, value] : kept_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }
    KeptVariables(const KeptVariables&) = delete;
    KeptVariables& operator=(const KeptVariables&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
};

TEST(AudioVariable, NamesTheWavFileElseTheSoundDeviceIsUsed) {
    const KeptVariables kept{"NUVRA_AUDIO"};
    const std::string path = TempPath("variable.wav");
    setenv("NUVRA_AUDIO", path.c_str(), 1);
    {
        auto sink = MakeToneSink();
        Wav wav;
        ASSERT_NO_FATAL_FAILURE(ReadWav(path, wav));  // exists before any tone
        EXPECT_TRUE(wav.samples.empty());
        sink->Play(200, 1);
        ASSERT_NO_FATAL_FAILURE(ReadWav(path, wav));
        EXPECT_EQ(wav.samples.size(), ExpectedSamples(1, wav.rate));
    }
    std::remove(path.c_str());

    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        if (unset) setenv("NUVRA_AUDIO", unset, 1);
        else unsetenv("NUVRA_AUDIO");
        auto sink = MakeToneSink();  // no tone played: the device is never opened
        EXPECT_EQ(dynamic_cast<WavToneSink*>(sink.get()), nullptr);
    }
}

// Runs `body` with standard error sent to a file; returns what was written there.
template <class Body>
std::string CaptureStderr(Body body) {
    const std::string path = TempPath("stderr.txt");
    fflush(stderr);
    const int saved = dup(2);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    body();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string written = FileBytes(path);
    std::remove(path.c_str());
    return written;
}

// A missing device, and ALSA's discarding "null" device (which takes the whole
// path of opening and writing): no exception, and not a byte on the terminal.
TEST(AlsaToneSink, WithoutASoundDeviceIsSilentAndQuiet) {
    for (const char* device : {"nuvra_no_such_device", "null"}) {
        SCOPED_TRACE(device);
        const std::string printed = CaptureStderr([&] {
            EXPECT_NO_THROW({
                auto sink = MakeAlsaToneSink(device);
                for (const auto& t : RisingThenFalling()) sink->Play(t.hz, t.ticks);
                sink->Drain();
                sink->Play(300, 1);  // destroyed while a tone may still sound
            });
        });
        EXPECT_EQ(printed, "");
    }
}

TEST(WavToneSink, UnwritableFileLosesTonesWithoutFailure) {
    EXPECT_NO_THROW({
        WavToneSink sink("/nonexistent-directory/tones.wav");
        sink.Play(400, 1);
        sink.Drain();
    });
}

// What stands at the name: a new name or a file gets the WAV file; a link is
// not followed and a FIFO without a reader is not waited for (each lost with
// one notice on the strip); a FIFO with a reader gets the WAV as a stream.
TEST(WavToneSink, WhatStandsAtTheNameDecidesAndNothingBlocks) {
    struct Case {
        const char* what;
        void (*plant)(const std::string& path, const std::string& other);
        bool written;
    };
    const Case cases[] = {
        {"a new name", [](const std::string&, const std::string&) {}, true},
        {"a longer file", [](const std::string& p, const std::string&) { std::ofstream(p) << std::string(9999, 'x'); }, true},
        {"a link", [](const std::string& p, const std::string& o) { symlink(o.c_str(), p.c_str()); }, false},
        {"a FIFO without a reader", [](const std::string& p, const std::string&) { mkfifo(p.c_str(), 0600); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath(std::string(c.what) + ".wav"), other = TempPath("other");
        std::ofstream(other) << "kept";
        c.plant(path, other);
        FakeDevice& device = FreshConsole({"x", "y", "z"});
        const auto start = std::chrono::steady_clock::now();
        {
            WavToneSink sink(path);
            sink.Play(400, 1);
            sink.Play(200, 1);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        bool noted = false;
        for (int key = 0; key < 3; ++key) {  // notices of earlier sinks may come first
            ReadKey();
            noted = noted || device.bottomRows.back().find("Οι ήχοι δεν γράφονται στο " + path) != std::string::npos;
        }
        EXPECT_EQ(noted, !c.written);
        if (c.written) {
            Wav wav;
            ASSERT_NO_FATAL_FAILURE(ReadWav(path, wav));
            EXPECT_EQ(wav.samples.size(), 2 * ExpectedSamples(1, wav.rate));
        }
        EXPECT_EQ(FileBytes(other), "kept");
        std::remove(path.c_str());
        std::remove(other.c_str());
    }
}

TEST(WavToneSink, AFifoWithAReaderGetsTheWavAsAStream) {
    const std::string path = TempPath("stream.wav");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    FreshConsole();
    {
        WavToneSink sink(path);
        sink.Play(400, 1);
    }
    std::string got(1 << 16, '\0');
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    std::remove(path.c_str());
    ASSERT_GE(n, 44);
    EXPECT_EQ(got.substr(0, 4), "RIFF");
    EXPECT_EQ(size_t(n), 44 + 2 * ExpectedSamples(1, kToneSampleRate));
}

}  // namespace

// The places of a user's ALSA configuration each let the default device be
// tried; without them it is not (seen only on a machine without a sound card
// or an ALSA configuration of its own).
TEST(AlsaDefaultDevice, AUsersConfigurationOrTheVariableLetsItBeTried) {
    const KeptVariables kept{"HOME", "XDG_CONFIG_HOME", "ALSA_CONFIG_PATH"};
    const std::string home = TempPath("alsa_home");
    const std::string config = TempPath("alsa_config");
    const std::string folders[] = {home, home + "/.config", home + "/.config/alsa", config, config + "/alsa"};
    for (const std::string& folder : folders) mkdir(folder.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("ALSA_CONFIG_PATH");
    const bool machineMaySound = AlsaDefaultMaySound();
    struct Case {
        const char* what;
        std::string file;          // made, then removed
        const char* configHome;    // XDG_CONFIG_HOME, or unset
        const char* configPath;    // ALSA_CONFIG_PATH, or unset
        bool maySound;
    };
    const Case cases[] = {
        {"nothing", "", nullptr, nullptr, false},
        {"~/.asoundrc", home + "/.asoundrc", nullptr, nullptr, true},
        {"~/.config/alsa/asoundrc", home + "/.config/alsa/asoundrc", nullptr, nullptr, true},
        {"XDG_CONFIG_HOME/alsa/asoundrc", config + "/alsa/asoundrc", config.c_str(), nullptr, true},
        {"~/.config/alsa/asoundrc, XDG_CONFIG_HOME elsewhere", home + "/.config/alsa/asoundrc", config.c_str(),
         nullptr, false},
        {"ALSA_CONFIG_PATH", "", nullptr, "/nonexistent/alsa.conf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (machineMaySound && !c.maySound) continue;  // a card or a configuration of the machine's own
        if (!c.file.empty()) std::ofstream(c.file) << "pcm.!default null\n";
        if (c.configHome) setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (c.configPath) setenv("ALSA_CONFIG_PATH", c.configPath, 1);
        else unsetenv("ALSA_CONFIG_PATH");
        EXPECT_EQ(AlsaDefaultMaySound(), c.maySound);
        if (!c.file.empty()) std::remove(c.file.c_str());
    }
    for (auto folder = std::rbegin(folders); folder != std::rend(folders); ++folder) rmdir(folder->c_str());
}
