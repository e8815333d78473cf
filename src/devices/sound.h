// The speaker: square-wave tones given in hertz and clock ticks of 1/18.2 s,
// played through ALSA in the background or written to a WAV file.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

// The sample rate of every sink, in samples per second.
inline constexpr int kToneSampleRate = 44100;

// Tones sound one after another: each starts when the one before it has ended.
class ToneSink {
public:
    virtual ~ToneSink() = default;

    // Queues a tone of `frequencyHz` for `ticks` clock ticks (fractions allowed),
    // rounded to whole samples. Returns without waiting for the tone to sound.
    // A frequency too high for the sample rate (such as 32767) sounds as silence
    // of the same length; a duration of no samples sounds nothing.
    virtual void Play(double frequencyHz, double ticks) = 0;

    // Waits until the tones queued so far have sounded, at most about a second.
    virtual void Drain() = 0;
};

// Sounds nothing.
class NullToneSink final : public ToneSink {
public:
    void Play(double, double) override {}
    void Drain() override {}
};

// Writes the tones to a WAV file (PCM, 16 bit, mono). The file is created at
// once with no samples, and its header is brought up to date after every tone,
// so that it stays a valid WAV file even when the program is killed. A FIFO
// or character device at the name gets the WAV as a stream, written without
// blocking (a wait for room can be left with Esc). A link at the name is not
// followed. When the name cannot be written (no reader at a FIFO, a link, a
// full disk) the tones are lost, and the strip says so once.
class WavToneSink final : public ToneSink {
public:
    explicit WavToneSink(const std::string& path);
    ~WavToneSink() override;
    WavToneSink(const WavToneSink&) = delete;
    WavToneSink& operator=(const WavToneSink&) = delete;

    void Play(double frequencyHz, double ticks) override;
    void Drain() override {}

private:
    bool Append(const int16_t* samples, size_t count);
    void WriteHeader();
    bool Put(const uint8_t* bytes, size_t count, off_t offset);
    void Lose(bool say = true);

    std::string path_;
    int fd_ = -1;
    bool streamed_ = false;  // a FIFO or device: written in order, never sought
    uint32_t dataBytes_ = 0;
};

// Whether ALSA's "default" device may sound: there is a sound card
// (/dev/snd), or a file of ALSA's configuration that may route the device
// elsewhere (a sound server's plug-in, a user's asoundrc). With neither,
// opening it only reads the whole configuration to fail, at a cost of
// milliseconds, so the sink of the default device does not try.
bool AlsaDefaultMaySound();

// Plays through the ALSA PCM `device` from a worker thread. The device is opened
// on the first tone; when it cannot be opened (no sound card, a remote session)
// every tone is silent. The sound library prints nothing on the terminal.
std::unique_ptr<ToneSink> MakeAlsaToneSink(const std::string& device = "default");

// The sink the program uses: a WAV file when NUVRA_AUDIO names one, otherwise
// the "default" ALSA device.
std::unique_ptr<ToneSink> MakeToneSink();
