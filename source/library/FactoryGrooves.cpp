// The 71 factory grooves, read at start-up from the MIDI files embedded in the plug-in.

#include "library/TemplateLibrary.h"

#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"
#include "library/FactoryGrooveResources.h"
#include "library/MidiGrooveExtraction.h"

#include <map>

void TemplateLibrary::loadReferenceGroovesFromResources (double sampleRate, double bpm)
{
    // Written as a negated comparison so NaN, which fails every comparison, is refused along with
    // rates under 8 kHz.
    if (! (sampleRate >= 8000.0))
    {
        Pulsekin::logLine (juce::String::formatted ("ERROR: Invalid sample rate %.1f Hz in loadReferenceGroovesFromResources!", sampleRate));
        return;
    }

    // Counts only grooves that reach store; std::map prints the summary lines in family-name
    // order.
    std::map<juce::String, int> loadedPerFamily;

    for (const auto& resource : Pulsekin::factoryGrooveResources())
    {
        if (resource.data == nullptr || resource.size <= 0)
            continue;

        juce::MidiFile midiFile;
        // readGrooveMidiData signals failure with a non-empty message, so an empty string means
        // midiFile was filled.
        if (Pulsekin::readGrooveMidiData (resource.data, static_cast<size_t> (resource.size), midiFile).isNotEmpty())
        {
            Pulsekin::logLine ("  ERROR: Failed to parse MIDI data for " + resource.resourceName);
            continue;
        }

        const auto& name = resource.grooveName;
        const auto& family = resource.family;

        auto groove = std::make_shared<GrooveTemplate>();
        // A file that parses but yields no timing still produces a groove from the default
        // pattern, which then faces the same validity check.
        if (! extractTimingFromMidi (midiFile, *groove, sampleRate, bpm))
        {
            Pulsekin::logLine ("  WARNING: Timing extraction failed for " + resource.resourceName + ", using defaults");
            groove->initDefaultPattern();
        }
        if (! groove->isValid())
            continue;

        groove->setName (name);
        groove->setCategory (family);
        store (name, std::move (groove));
        // Counted after store, so the log lists only grooves that passed isValid.
        ++loadedPerFamily[family];
    }

    for (const auto& [family, count] : loadedPerFamily)
        Pulsekin::logLine (juce::String::formatted ("  %s: %d factory grooves", family.toRawUTF8(), count));
}
