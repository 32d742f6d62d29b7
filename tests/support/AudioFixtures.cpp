/*
 * Builds synthetic test audio. Hits become decaying noise bursts summed into one mono line, an
 * optional bass line and steady noise are added, and the line is copied to every channel.
 * sixteenthHits lays hits on a tempo grid, and writeAudioFile saves a buffer, choosing the format
 * by file extension.
 */
#include "AudioFixtures.h"
#include "support/AudioWriterCompat.h"

#include <algorithm>
#include <cmath>

juce::AudioBuffer<float> renderHits (const std::vector<FixtureHit>& hits, int numSamples, int numChannels, double sampleRate,
                                     const FixtureMix& mix)
{
    // A negative length gives an empty buffer. The fixed noise seed renders the same audio on
    // every run.
    std::vector<float> mono (static_cast<size_t> (std::max (0, numSamples)), 0.0f);
    juce::Random noise (1234);
    // At 48 kHz the default 0.03 s tail is 1440 samples. Each burst decays as exp(−5k / length),
    // and samples before 0 or past the end are dropped.
    const int length = static_cast<int> (mix.tailSeconds * sampleRate);
    for (const auto& hit : hits)
    {
        const int start = static_cast<int> (std::round (hit.sample));
        for (int k = 0; k < length && start + k < numSamples; ++k)
            if (start + k >= 0)
                mono[static_cast<size_t> (start + k)] += hit.amplitude * std::exp (-5.0f * static_cast<float> (k) / static_cast<float> (length))
                                                         * (noise.nextFloat() * 2.0f - 1.0f);
    }

    if (mix.bassAmplitude > 0.0f)
    {
        // Root, fifth, octave, fifth of A1, one note per beat at 120 BPM, phase kept across notes.
        const double notes[] = { 55.0, 82.41, 110.0, 82.41 };
        // Each note lasts half a second (one beat at 120 BPM), and notes cycle every four beats.
        // The phase keeps accumulating across note changes, so the wave has no jump.
        const int beat = static_cast<int> (sampleRate * 0.5);
        double phase = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            phase += juce::MathConstants<double>::twoPi * notes[(i / beat) % 4] / sampleRate;
            mono[static_cast<size_t> (i)] += mix.bassAmplitude * static_cast<float> (std::sin (phase));
        }
    }

    // This reuses the same seeded generator after the hits, so the noise is also the same on every
    // run.
    if (mix.noiseAmplitude > 0.0f)
        for (auto& sample : mono)
            sample += mix.noiseAmplitude * (noise.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> audio (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        audio.copyFrom (c, 0, mono.data(), numSamples);
    return audio;
}

std::vector<FixtureHit> sixteenthHits (double bpm, double sampleRate, int bars, double startSample,
                                       const std::function<double (int)>& offset, const std::function<float (int)>& amplitude)
{
    // At 120 BPM and 48 kHz a step is 6000 samples. An offset of 0.5 on step 1 puts its hit at 1.5
    // × 6000 = 9000.
    const double stepSamples = sampleRate * 60.0 / bpm / 4.0;
    std::vector<FixtureHit> hits;
    for (int step = 0; step < bars * 16; ++step)
        hits.push_back ({ startSample + (step + (offset ? offset (step) : 0.0)) * stepSamples, amplitude ? amplitude (step) : 0.8f });
    return hits;
}

juce::File writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto extension = file.getFileExtension().toLowerCase();
    // Any extension other than .wav or .aiff is written as FLAC.
    if (extension == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (extension == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::FlacAudioFormat>();

    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first. If no
    // writer can be made, the file is still returned but nothing is written to it.
    file.deleteFile();
    if (auto writer = AudioWriterCompat::createWriter (*format, file.createOutputStream(), sampleRate, audio.getNumChannels(), 24))
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}
