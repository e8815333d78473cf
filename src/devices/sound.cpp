// Square-wave tones: sample synthesis, the WAV writer and the ALSA player.
#include "devices/sound.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "console/library.h"
#include "console/strip.h"
#include "files/wait.h"
#include "files/writeall.h"

namespace {

constexpr double kTicksPerSecond = 18.2;
// The longest duration the speaker accepts; it also keeps sample counts finite.
constexpr double kLongestTicks = 65535;
// A quarter of full scale: a square wave is loud.
constexpr int16_t kAmplitude = 8192;
constexpr size_t kChunkSamples = 1024;
using Chunk = std::array<int16_t, kChunkSamples>;

// The samples of one tone, produced a chunk at a time. Each tone starts at the
// beginning of its high half-wave.
class SquareTone {
public:
    SquareTone(double frequencyHz, double ticks)
        : cyclesPerSample_(Representable(frequencyHz) ? frequencyHz / kToneSampleRate : 0),
          total_(SampleCount(ticks)) {}

    bool Done() const { return next_ == total_; }

    // Writes the next samples into `out`; returns how many.
    size_t Fill(std::span<int16_t> out) {
        const size_t count = size_t(std::min<uint64_t>(out.size(), total_ - next_));
        for (size_t i = 0; i < count; ++i, ++next_) out[i] = SampleAt(next_);
        return count;
    }

private:
    // Above half the sample rate a square wave cannot be sampled; such a tone
    // is inaudible anyway and sounds as silence.
    static bool Representable(double frequencyHz) {
        return frequencyHz > 0 && frequencyHz < kToneSampleRate / 2.0;
    }

    static uint64_t SampleCount(double ticks) {
        if (!(ticks > 0)) return 0;  // also a NaN
        const double seconds = std::min(ticks, kLongestTicks) / kTicksPerSecond;
        return uint64_t(std::llround(seconds * kToneSampleRate));
    }

    int16_t SampleAt(uint64_t n) const {
        if (cyclesPerSample_ == 0) return 0;
        const double phase = std::fmod(double(n) * cyclesPerSample_, 1.0);
        return phase < 0.5 ? kAmplitude : int16_t(-kAmplitude);
    }

    double cyclesPerSample_;  // 0 for silence
    uint64_t total_;
    uint64_t next_ = 0;
};

// ---- WAV file ------------------------------------------------------------------

constexpr size_t kWavHeaderBytes = 44;
constexpr uint16_t kBytesPerSample = 2;
// The RIFF sizes are 32-bit; samples beyond that are dropped.
constexpr uint32_t kMaxDataBytes = 0xFFFFFFF0u - kWavHeaderBytes;

std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t dataBytes) {
    std::array<uint8_t, kWavHeaderBytes> header{};
    size_t at = 0;
    auto tag = [&](const char* four) { std::memcpy(&header[at], four, 4); at += 4; };
    auto u16 = [&](uint16_t v) { header[at++] = uint8_t(v); header[at++] = uint8_t(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); };
    tag("RIFF");
    u32(uint32_t(kWavHeaderBytes - 8) + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);  // size of the format chunk
    u16(1);   // PCM
    u16(1);   // mono
    u32(kToneSampleRate);
    u32(kToneSampleRate * kBytesPerSample);
    u16(kBytesPerSample);
    u16(8 * kBytesPerSample);
    tag("data");
    u32(dataBytes);
    return header;
}

// ---- ALSA ------------------------------------------------------------------------

constexpr unsigned kLatencyMicroseconds = 50000;
constexpr int kWaitMilliseconds = 50;
constexpr auto kDrainCap = std::chrono::seconds(1);

// ALSA is opened when the first tone is played.
#define ALSA_FUNCTIONS(F) \
    F(snd_lib_error_set_handler) \
    F(snd_pcm_close) \
    F(snd_pcm_delay) \
    F(snd_pcm_drop) \
    F(snd_pcm_open) \
    F(snd_pcm_recover) \
    F(snd_pcm_set_params) \
    F(snd_pcm_sw_params) \
    F(snd_pcm_sw_params_current) \
    F(snd_pcm_sw_params_free) \
    F(snd_pcm_sw_params_malloc) \
    F(snd_pcm_sw_params_set_start_threshold) \
    F(snd_pcm_wait) \
    F(snd_pcm_writei)
LAZY_FUNCTIONS(AlsaFunctions, FindAlsa, "libasound.so.2", ALSA_FUNCTIONS)

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The library's own handler prints on standard error, that is on the screen.
void SilenceAlsa(const AlsaFunctions& alsa) {
    static std::once_flag once;
    std::call_once(once, [&] { alsa.snd_lib_error_set_handler(IgnoreAlsaMessage); });
}

class AlsaToneSink final : public ToneSink {
public:
    explicit AlsaToneSink(std::string device) : device_(std::move(device)) {}
    ~AlsaToneSink() override;
    AlsaToneSink(const AlsaToneSink&) = delete;
    AlsaToneSink& operator=(const AlsaToneSink&) = delete;

    void Play(double frequencyHz, double ticks) override;
    void Drain() override;

private:
    bool StartWorker();
    void BecomeSilent();
    void Run();
    bool Sound(SquareTone& tone);
    bool WriteAll(const int16_t* samples, size_t count);
    void NoteHeardBy();
    bool Open();
    bool StartOnFirstSample();
    void Close();

    const std::string device_;
    const AlsaFunctions* alsa_ = nullptr;  // found by the first Open
    snd_pcm_t* pcm_ = nullptr;  // used by the worker only

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<SquareTone> queue_;
    bool busy_ = false;         // the worker is sounding a tone taken from the queue
    bool unavailable_ = false;  // the device could not be opened, or failed
    std::atomic<bool> stopping_ = false;
    // When the samples handed to the device so far will have been heard.
    std::chrono::steady_clock::time_point heardBy_{};
    std::thread worker_;
};

AlsaToneSink::~AlsaToneSink() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void AlsaToneSink::Play(double frequencyHz, double ticks) {
    SquareTone tone(frequencyHz, ticks);
    if (tone.Done()) return;
    std::lock_guard lock(mutex_);
    if (unavailable_) return;
    queue_.push_back(tone);
    if (!worker_.joinable() && !StartWorker()) return;
    changed_.notify_all();
}

void AlsaToneSink::Drain() {
    const auto deadline = std::chrono::steady_clock::now() + kDrainCap;
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, deadline, [&] { return queue_.empty() && !busy_; })) return;
    const auto heard = std::min(heardBy_, deadline);
    lock.unlock();
    std::this_thread::sleep_until(heard);
}

// A thread that cannot be had leaves the tones silent, as a missing device
// does; a default device that cannot sound is not given one.
bool AlsaToneSink::StartWorker() {
    if (device_ == "default" && !AlsaDefaultMaySound()) {
        BecomeSilent();
        return false;
    }
    try {
        worker_ = std::thread(&AlsaToneSink::Run, this);
        return true;
    } catch (const std::system_error&) {
        BecomeSilent();
        return false;
    }
}

// Under the lock: every tone from now on, and those queued, are silent.
void AlsaToneSink::BecomeSilent() {
    unavailable_ = true;
    queue_.clear();
}

// The worker: sounds the queued tones in order until the sink is destroyed.
void AlsaToneSink::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        SquareTone tone = queue_.front();
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        const bool sounded = Sound(tone);
        lock.lock();
        busy_ = false;
        if (!sounded) BecomeSilent();
        changed_.notify_all();
    }
    lock.unlock();
    Close();
}

bool AlsaToneSink::Sound(SquareTone& tone) {
    if (!pcm_ && !Open()) return false;
    Chunk chunk;
    while (!tone.Done() && !stopping_) {
        const size_t count = tone.Fill(chunk);
        if (!WriteAll(chunk.data(), count)) return false;
        NoteHeardBy();
    }
    return true;
}

// Hands samples to the device, waiting for room; the device stopped after
// running dry between tones is restarted. False when the device fails.
bool AlsaToneSink::WriteAll(const int16_t* samples, size_t count) {
    size_t done = 0;
    while (done < count && !stopping_) {
        const snd_pcm_sframes_t n = alsa_->snd_pcm_writei(pcm_, samples + done, count - done);
        if (n == -EAGAIN) {
            alsa_->snd_pcm_wait(pcm_, kWaitMilliseconds);
        } else if (n < 0) {
            if (alsa_->snd_pcm_recover(pcm_, int(n), 1) < 0) return false;
        } else {
            done += size_t(n);
        }
    }
    return true;
}

void AlsaToneSink::NoteHeardBy() {
    snd_pcm_sframes_t delay = 0;
    if (alsa_->snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;
    const auto heard = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(int64_t(delay) * 1000000 / kToneSampleRate);
    std::lock_guard lock(mutex_);
    heardBy_ = heard;
}

bool AlsaToneSink::Open() {
    alsa_ = FindAlsa();
    if (!alsa_) return false;  // no ALSA: the tones are silent
    SilenceAlsa(*alsa_);
    // Non-blocking, so that a busy or stalled device never holds up the sink.
    if (alsa_->snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        pcm_ = nullptr;
        return false;
    }
    const bool ready = alsa_->snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                          1, kToneSampleRate, 1, kLatencyMicroseconds) >= 0 &&
                       StartOnFirstSample();
    if (!ready) Close();
    return ready;
}

// By default the device starts only once its buffer is full, which a short
// tone never fills; start it as soon as samples arrive.
bool AlsaToneSink::StartOnFirstSample() {
    snd_pcm_sw_params_t* params = nullptr;
    if (alsa_->snd_pcm_sw_params_malloc(&params) < 0) return false;
    const bool set = alsa_->snd_pcm_sw_params_current(pcm_, params) >= 0 &&
                     alsa_->snd_pcm_sw_params_set_start_threshold(pcm_, params, 1) >= 0 &&
                     alsa_->snd_pcm_sw_params(pcm_, params) >= 0;
    alsa_->snd_pcm_sw_params_free(params);
    return set;
}

void AlsaToneSink::Close() {
    if (!pcm_) return;
    alsa_->snd_pcm_drop(pcm_);
    alsa_->snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

}  // namespace

bool AlsaDefaultMaySound() {
    const char* home = std::getenv("HOME");
    if (std::getenv("ALSA_CONFIG_PATH") || !home) return true;  // a configuration not looked for here
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string homeDir = home;
    const std::string configDir = config && *config ? config : homeDir + "/.config";
    const std::string places[] = {"/dev/snd", "/var/lib/alsa/conf.d", "/usr/etc/alsa/conf.d", "/etc/alsa/conf.d",
                                  "/etc/asound.conf", "/usr/etc/asound.conf", homeDir + "/.asoundrc",
                                  configDir + "/alsa/asoundrc"};
    return std::any_of(std::begin(places), std::end(places),
                       [](const std::string& place) { return access(place.c_str(), F_OK) == 0; });
}

// Opened without following a link and without waiting: a FIFO without a
// reader is not waited for at start-up, it only loses the tones.
WavToneSink::WavToneSink(const std::string& path)
    : path_(path), fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644)) {
    struct stat st {};
    const bool opened = fd_ >= 0 && fstat(fd_, &st) == 0;
    streamed_ = opened && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
    if (streamed_ || (opened && S_ISREG(st.st_mode) && ftruncate(fd_, 0) == 0)) WriteHeader();
    else Lose();
}

WavToneSink::~WavToneSink() {
    if (fd_ >= 0) close(fd_);
}

void WavToneSink::Play(double frequencyHz, double ticks) {
    SquareTone tone(frequencyHz, ticks);
    if (fd_ < 0 || tone.Done()) return;
    Chunk chunk;
    while (!tone.Done() && fd_ >= 0) {
        const size_t count = tone.Fill(chunk);
        if (!Append(chunk.data(), count)) break;
    }
    if (!streamed_) WriteHeader();
}

// Adds samples after those already written, little-endian.
bool WavToneSink::Append(const int16_t* samples, size_t count) {
    const size_t bytes = count * kBytesPerSample;
    if (bytes > kMaxDataBytes - dataBytes_) return false;
    std::array<uint8_t, kChunkSamples * kBytesPerSample> out;
    for (size_t i = 0; i < count; ++i) {
        const auto v = uint16_t(samples[i]);
        out[2 * i] = uint8_t(v);
        out[2 * i + 1] = uint8_t(v >> 8);
    }
    if (!Put(out.data(), bytes, off_t(kWavHeaderBytes + dataBytes_))) return false;
    dataBytes_ += uint32_t(bytes);
    return true;
}

// A file's header is brought up to date after each tone; a stream's, written
// once, gives the longest length, as a stream's reader expects.
void WavToneSink::WriteHeader() {
    if (fd_ < 0) return;
    const auto header = WavHeader(streamed_ ? kMaxDataBytes : dataBytes_);
    Put(header.data(), header.size(), 0);
}

// A file is written at the offset; a FIFO or device in order, waiting (with
// the keyboard live) while it has no room.
bool WavToneSink::Put(const uint8_t* bytes, size_t count, off_t offset) {
    const std::string_view run(reinterpret_cast<const char*>(bytes), count);
    std::optional<KeyboardWait> wait;
    const auto waitForRoom = [&] {
        if (!wait) wait.emplace("Αναμονή για "_t + Cp737(path_), kDeviceTimeout);
        try {
            wait->Until(fd_, POLLOUT);
        } catch (const Failure&) {
            Lose(false);  // given up with Esc: that says enough
            throw;
        }
    };
    if (streamed_ ? WriteEveryByte(fd_, run, waitForRoom) : WriteEveryByte(fd_, run, {}, offset)) return true;
    Lose();
    return false;
}

// The tones from here on are lost; the strip says so once.
void WavToneSink::Lose(bool say) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (say) NoteOnStrip("Οι ήχοι δεν γράφονται στο "_t + Cp737(path_));
}

std::unique_ptr<ToneSink> MakeAlsaToneSink(const std::string& device) {
    return std::make_unique<AlsaToneSink>(device);
}

std::unique_ptr<ToneSink> MakeToneSink() {
    const char* path = std::getenv("NUVRA_AUDIO");
    if (path && *path) return std::make_unique<WavToneSink>(path);
    return MakeAlsaToneSink();
}
