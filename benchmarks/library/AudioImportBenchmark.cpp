#include "library/AudioGrooveExtraction.h"
#include "support/AudioWriterCompat.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// Four bars of sixteenth-note drum hits at 120 BPM: 8 s of stereo 44.1 kHz audio.
juce::File writeLoop()
{
    constexpr double rate = 44100.0;
    const int length = static_cast<int> (8.0 * rate);
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    juce::Random noise (7);
    for (int step = 0; step < 64; ++step)
    {
        const int start = static_cast<int> (step * 5512.5 + (step % 2 == 1 ? 900 : 0));
        for (int k = 0; k < 1300 && start + k < length; ++k)
        {
            const float v = (step % 4 == 0 ? 0.9f : 0.4f) * std::exp (-5.0f * k / 1300.0f) * (noise.nextFloat() * 2.0f - 1.0f);
            audio.setSample (0, start + k, v);
            audio.setSample (1, start + k, v);
        }
    }

    static const juce::TemporaryFile file (".wav");
    file.getFile().deleteFile();
    juce::WavAudioFormat wav;
    if (auto writer = AudioWriterCompat::createWriter (wav, file.getFile().createOutputStream(), rate, 2, 24))
        writer->writeFromAudioSampleBuffer (audio, 0, length);
    return file.getFile();
}

// Decoding, onset detection and grid locking of the whole loop, as one import does it.
void importFourBarsOfAudio (benchmark::State& state)
{
    const auto file = writeLoop();
    for (auto _ : state)
    {
        GrooveTemplate groove;
        if (! Pulsekin::extractGrooveFromAudio (file.getFullPathName(), groove, 44100.0, 120.0))
            state.SkipWithError ("import failed");
        benchmark::DoNotOptimize (groove.getStepTiming (1));
    }
    // Seconds of audio analysed per second of wall time.
    state.counters["x_realtime"] = benchmark::Counter (8.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (importFourBarsOfAudio)->Unit (benchmark::kMillisecond);
