// Sound reaching an output: OpenAL Soft's wave-file backend writes what the
// manager plays into a WAV file, which the test reads back. It runs as a
// ctest entry of its own, which sets the backend up (ALSOFT_CONF) and names
// the file (ZB_SOUND_WAVE_FILE); elsewhere it is skipped.

#include "soundmanagertest.h"

#include <framework/sound/soundchannel.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// The left channel of a 16-bit stereo WAV file, as floats.
std::vector<float> readLeftChannel(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> left;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t end = std::min(bytes.size(), at + 8 + size);
            for (size_t frame = at + 8; frame + 4 <= end; frame += 4) {
                int16_t sample = 0;
                std::memcpy(&sample, bytes.data() + frame, 2);
                left.push_back(static_cast<float>(sample) / 32768.0f);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return left;
}

// The runs of sound, as [begin, end) sample ranges, apart where the output
// is silent for longer than a twentieth of a second.
std::vector<std::pair<size_t, size_t>> soundingRuns(const std::vector<float>& samples, int rate)
{
    std::vector<std::pair<size_t, size_t>> runs;
    const size_t gap = static_cast<size_t>(rate / 20);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < 0.01f)
            continue;
        if (runs.empty() || i - runs.back().second > gap)
            runs.emplace_back(i, i + 1);
        runs.back().second = i + 1;
    }
    return runs;
}

double frequencyOf(const std::vector<float>& samples, size_t begin, size_t end, int rate)
{
    size_t crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    return (static_cast<double>(crossings) - 1) / 2.0 / (static_cast<double>(last - first) / rate);
}

float peakBetween(const std::vector<float>& samples, size_t begin, size_t end)
{
    float peak = 0;
    for (size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

using SoundWaveOutput = SoundManagerTest;

TEST_F(SoundWaveOutput, AToneReachesTheOutputAtTheChannelsGain)
{
    const char* output = std::getenv("ZB_SOUND_WAVE_FILE");
    if (!output)
        GTEST_SKIP() << "runs as the ctest entry SoundWaveOutput";
    writeSeconds("tone.ogg", 0.4);

    SoundSystem& hooks = m_sounds;
    hooks.init();
    m_sounds.preload("/sounds/tone");
    const SoundChannelPtr channel = m_sounds.getChannel(5);
    for (const float gain : {1.0f, 0.5f}) {
        channel->setGain(gain);
        channel->enqueue("/sounds/tone");
        pollAfterInterval();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        channel->stop(0);
    }
    hooks.terminate();

    constexpr int kRate = 44100;
    const std::vector<float> left = readLeftChannel(output);
    const auto runs = soundingRuns(left, kRate);
    ASSERT_EQ(runs.size(), 2u);
    for (const auto& [begin, end] : runs) {
        EXPECT_NEAR(static_cast<double>(end - begin) / kRate, 0.4, 0.02);
        EXPECT_NEAR(frequencyOf(left, begin, end, kRate), 440.0, 440.0 * 0.02);
    }
    // The middle of each tone, away from the ramps at its ends.
    const auto middle = [](const std::pair<size_t, size_t>& run) { return std::pair(run.first + 2000, run.second - 2000); };
    const float full = peakBetween(left, middle(runs[0]).first, middle(runs[0]).second);
    const float half = peakBetween(left, middle(runs[1]).first, middle(runs[1]).second);
    EXPECT_GT(full, 0.1f);
    EXPECT_NEAR(half / full, 0.5f, 0.025f);
}

}
