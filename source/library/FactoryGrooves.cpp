// The 71 factory grooves, read at start-up from the MIDI files embedded in the plug-in.

#include "library/TemplateLibrary.h"
#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"
#include "library/MidiGrooveExtraction.h"

#include <FactoryGrooveData.h>

#include <cstdio>
#include <map>

namespace
{
// "_12BitClassic51_mid" -> "12BitClassic51"
juce::String grooveNameOf (const juce::String& resourceName)
{
    auto name = resourceName.upToFirstOccurrenceOf ("_mid", false, false);
    return name.startsWithChar ('_') ? name.substring (1) : name;
}

// "12BitClassic51" -> "12BitClassic"
juce::String familyOf (const juce::String& grooveName)
{
    int end = grooveName.length();
    while (end > 0 && juce::CharacterFunctions::isDigit (grooveName[end - 1]))
        --end;
    return grooveName.substring (0, end);
}
} // namespace

void TemplateLibrary::loadReferenceGroovesFromResources (double sampleRate, double bpm)
{
    if (! (sampleRate >= 8000.0))
    {
        Pulsekin::logLine (juce::String::formatted ("ERROR: Invalid sample rate %.1f Hz in loadReferenceGroovesFromResources!", sampleRate));
        return;
    }

    std::map<juce::String, int> loadedPerFamily;

    for (int i = 0; i < FactoryGrooveData::namedResourceListSize; ++i)
    {
        const juce::String resourceName (FactoryGrooveData::namedResourceList[i]);
        if (! resourceName.contains ("_mid"))
            continue;

        int numBytes = 0;
        const char* bytes = FactoryGrooveData::getNamedResource (resourceName.toRawUTF8(), numBytes);
        if (bytes == nullptr || numBytes <= 0)
            continue;

        juce::MidiFile midiFile;
        if (Pulsekin::readGrooveMidiData (bytes, static_cast<size_t> (numBytes), midiFile).isNotEmpty())
        {
            Pulsekin::logLine ("  ERROR: Failed to parse MIDI data for " + resourceName);
            continue;
        }

        const auto name = grooveNameOf (resourceName);
        const auto family = familyOf (name);

        auto groove = std::make_shared<GrooveTemplate>();
        if (! extractTimingFromMidi (midiFile, *groove, sampleRate, bpm))
        {
            Pulsekin::logLine ("  WARNING: Timing extraction failed for " + resourceName + ", using defaults");
            groove->initDefaultPattern();
        }
        if (! groove->isValid())
            continue;

        groove->setName (name);
        groove->setCategory (family);
        store (name, std::move (groove));
        ++loadedPerFamily[family];
    }

    for (const auto& [family, count] : loadedPerFamily)
        Pulsekin::logLine (juce::String::formatted ("  %s: %d factory grooves", family.toRawUTF8(), count));
}
