// Any bytes offered as a MIDI file to import: both extraction procedures must refuse cleanly or
// produce a bounded groove.

#include "FuzzerSupport.h"

#include "groove/MidiFileReading.h"
#include "library/MidiGrooveExtraction.h"

namespace
{
// Aborts unless the groove is valid and each step has a velocity in 0..1 and a timing within
// -0.45..0.45.
void checkGroove (const GrooveTemplate& groove)
{
    PULSEKIN_FUZZ_CHECK (groove.isValid());
    for (int step = 0; step < groove.getTotalSteps(); ++step)
    {
        const float v = groove.getStepVelocity (step);
        const float t = groove.getStepTiming (step);
        PULSEKIN_FUZZ_CHECK (v >= 0.0f && v <= 1.0f);
        PULSEKIN_FUZZ_CHECK (t >= -0.45f && t <= 0.45f);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseFuzzerProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MidiFile midiFile;
    // A non-empty result from the reader is taken as a refusal, which is an accepted outcome, so
    // the input stops here.
    if (Pulsekin::readGrooveMidiData (data, size, midiFile).isNotEmpty())
        return 0;
    // In juce::MidiFile, a positive time format means ticks per quarter note rather than SMPTE
    // frames.
    PULSEKIN_FUZZ_CHECK (midiFile.getTimeFormat() > 0);

    GrooveTemplate grid;
    // Grid extraction is checked only when it reports success, and it must then give exactly 64
    // steps.
    if (extractTimingFromMidi (midiFile, grid, 48000.0, 120.0))
    {
        checkGroove (grid);
        PULSEKIN_FUZZ_CHECK (grid.getTotalSteps() == 64);
    }

    GrooveTemplate measured;
    // Measured loading starts from the default pattern, and its steps and high-resolution events
    // are checked only when loadFromMidi succeeds.
    measured.initDefaultPattern();
    if (measured.loadFromMidi (midiFile, 48000.0, 120.0, "fuzz input"))
    {
        checkGroove (measured);
        for (const auto& event : measured.getHighResEvents())
            PULSEKIN_FUZZ_CHECK (event.samplePosition >= 0 && event.durationSamples >= 1);
    }
    return 0;
}
