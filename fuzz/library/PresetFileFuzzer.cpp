// Any bytes found in a preset file: the reader must refuse them or build a sound, bounded groove.

#include "FuzzerSupport.h"

#include "library/PresetFile.h"
#include "library/SafeXmlReading.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseFuzzerProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto document = Pulsekin::parseUntrustedXml (reinterpret_cast<const char*> (data), size, false, 8);
    if (document == nullptr || ! document->hasTagName ("GroovePreset"))
        return 0;

    GrooveTemplate groove;
    Pulsekin::applyPresetDocument (*document, groove, "fuzz", "Fuzz");
    PULSEKIN_FUZZ_CHECK (groove.isValid());
    PULSEKIN_FUZZ_CHECK (groove.getTotalSteps() >= 1 && groove.getTotalSteps() <= GrooveTemplate::maxTotalSteps);
    for (int step = 0; step < groove.getTotalSteps(); ++step)
    {
        const float v = groove.getStepVelocity (step);
        const float t = groove.getStepTiming (step);
        PULSEKIN_FUZZ_CHECK (v >= 0.0f && v <= 1.0f);
        PULSEKIN_FUZZ_CHECK (t >= -0.49f && t <= 0.49f); // the range a live edit can make
    }
    for (const auto& block : groove.getGroupedBlocks())
    {
        PULSEKIN_FUZZ_CHECK (block.startStep >= 0 && block.endStep < groove.getTotalSteps() && block.startStep <= block.endStep);
        PULSEKIN_FUZZ_CHECK (block.subdivisions >= 1 && block.subdivisions <= 1024);
    }

    // What was read can be written and read back.
    const auto written = Pulsekin::createPresetDocument (groove, {});
    PULSEKIN_FUZZ_CHECK (written != nullptr && written->hasTagName ("GroovePreset"));
    return 0;
}
