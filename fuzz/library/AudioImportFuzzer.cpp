// Any bytes offered as an audio file: decoding and onset detection must refuse them or produce
// onsets inside the audio with bounded values.

#include "FuzzerSupport.h"

#include "library/AudioGrooveExtraction.h"
#include "library/TransientDetector.h"


extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseFuzzerProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        Pulsekin::registerImportFormats (formats);

    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);
    if (! Pulsekin::audioChunksFitTheirFile (*stream))
        return 0;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr || ! Pulsekin::readerCanBeRead (*reader))
        return 0;

    // As the import does: at most a few seconds, whatever length the header claims.
    const auto length = static_cast<int> (juce::jlimit<juce::int64> (0, 96000, reader->lengthInSamples));
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), length);
    if (length == 0 || ! reader->read (&audio, 0, length, 0, true, true))
        return 0;

    for (const auto& onset : TransientDetector (0.85f, 10.0f).detectOnsets (audio, reader->sampleRate))
    {
        PULSEKIN_FUZZ_CHECK (onset.samplePosition >= 0 && onset.samplePosition < length);
        PULSEKIN_FUZZ_CHECK (onset.velocity >= 0.1f && onset.velocity <= 1.0f);
        PULSEKIN_FUZZ_CHECK (onset.confidence >= 0.0f && onset.confidence <= 1.0f);
    }
    return 0;
}
