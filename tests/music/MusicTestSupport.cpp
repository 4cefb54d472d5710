#include "MusicTestSupport.h"

#include "Files.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vortan::musictest {

platform::MediaPlayer::Options FileOutput(const std::string& wav)
{
    platform::MediaPlayer::Options options;
    options.audioDriver = "file";
    options.audioFile = wav;
    return options;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Pause(std::chrono::milliseconds(5));
    }
    return true;
}

void Pause(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    return test::ReadFile(path).value_or(test::Bytes());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    test::WriteFile(path, bytes);
}

namespace {

std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

} // namespace

Wav ReadWav(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    Wav wav;
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        return wav;
    }
    int bits = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
        const std::size_t size = Little(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size()) {
            break;
        }
        if (id == "fmt " && size >= 16) {
            if (Little(bytes, body, 2) != 1) {
                return Wav{}; // not plain PCM
            }
            wav.channels = static_cast<int>(Little(bytes, body + 2, 2));
            wav.rate = static_cast<int>(Little(bytes, body + 4, 4));
            bits = static_cast<int>(Little(bytes, body + 14, 2));
        } else if (id == "data" && bits == 16) {
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = static_cast<std::int16_t>(Little(bytes, body + 2 * i, 2));
            }
        }
        at = body + size + (size & 1);
    }
    return wav;
}

Loudness Measure(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end)
{
    end = std::min(end, samples.size());
    Loudness loudness;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const int magnitude = std::abs(static_cast<int>(samples[i]));
        loudness.peak = std::max(loudness.peak, magnitude);
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    if (end > begin) {
        loudness.rms = std::sqrt(sum / static_cast<double>(end - begin));
    }
    return loudness;
}

} // namespace vortan::musictest
