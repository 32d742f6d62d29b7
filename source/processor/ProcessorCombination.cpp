// Combining two library grooves into a new one, stored in the library and loaded live. Message thread.

#include "processor/TactwrightAudioProcessor.h"

#include "diagnostics/DiagnosticLog.h"
#include "processor/CombinationMethods.h"

#include <random>

namespace
{
const juce::String prefix ("TactwrightAudioProcessor::combineGrooves: ");

// Keeps at most the first eight characters, trims trailing spaces and turns the remaining spaces
// into underscores, so "Funk Groove 2" becomes "Funk_Gro".
juce::String shortened (const juce::String& name)
{
    return name.substring (0, 8).trimEnd().replaceCharacter (' ', '_');
}
} // namespace

// Builds "A+B_tag" and, if the library already has that name, tries the suffixes _1 to _98 in
// order. When all of those are taken, it appends the current time in milliseconds modulo 10000,
// and that name is not checked against the library.
juce::String TactwrightAudioProcessor::makeCombinedName (const juce::String& nameA, const juce::String& nameB, int methodId) const
{
    const auto base = shortened (nameA) + "+" + shortened (nameB) + "_" + Pulsekin::combinationNameTag (methodId);
    if (! templateLibrary.hasTemplate (base))
        return base;
    for (int suffix = 1; suffix <= 98; ++suffix)
    {
        const auto candidate = base + "_" + juce::String (suffix);
        if (! templateLibrary.hasTemplate (candidate))
            return candidate;
    }
    return base + "_" + juce::String (juce::Time::currentTimeMillis() % 10000);
}

void TactwrightAudioProcessor::combineGrooves (const juce::String& nameA, const juce::String& nameB, int methodId)
{
    if (liveGrooveEditor == nullptr)
        return Pulsekin::logLine (prefix + "No live groove editor available");
    if (nameA.isEmpty() || nameB.isEmpty())
        return Pulsekin::logLine (prefix + "Empty groove names provided");

    const double sampleRate = getSampleRateWithFallback();
    GrooveTemplate grooveA, grooveB;
    if (! templateLibrary.loadTemplate (nameA, grooveA, sampleRate))
        return Pulsekin::logLine (prefix + "Failed to load groove A: " + nameA);
    if (! templateLibrary.loadTemplate (nameB, grooveB, sampleRate))
        return Pulsekin::logLine (prefix + "Failed to load groove B: " + nameB);
    if (! grooveA.isValid() || ! grooveB.isValid())
        return Pulsekin::logLine (prefix + "One or both templates have invalid patterns");

    // The result starts as a copy of A, so its bars and steps come from A before B's steps are
    // mixed in.
    auto result = grooveA.clone();
    if (result == nullptr)
        return Pulsekin::logLine (prefix + "Failed to clone template A");

    // The result plays on A's grid: its steps per bar and its division must agree.
    if (const auto storedA = templateLibrary.getTemplate (nameA))
        result->setTimingDivision (storedA->getTimingDivision());

    const auto resultName = makeCombinedName (nameA, nameB, methodId);
    result->setName (resultName);

    // Without a positive tempo, 120 BPM is assumed. At 48000 Hz that gives 48000 * 60 / 120 * 0.25
    // = 6000 samples per sixteenth note.
    const double bpm = currentBPM.load() > 0.0 ? currentBPM.load() : 120.0;
    const double samplesPerSixteenth = lastHostSampleRate.load() * 60.0 / bpm * 0.25;
    // The coin is seeded from the high-resolution clock, so methods that draw on it can give a
    // different result on each combination.
    std::mt19937 generator (static_cast<std::uint32_t> (juce::Time::getHighResolutionTicks()));
    std::bernoulli_distribution coin;
    Pulsekin::combineGrooveSteps (grooveA, grooveB, methodId, *result, samplesPerSixteenth, [&] { return coin (generator); });

    // The current timings are kept as the unmodulated baseline before the save. The load then goes
    // through replaceGrooveRecorded, so it becomes one undo step, or a browse change while the
    // user is browsing.
    result->markValid();
    result->saveUnmodulatedTimings();
    templateLibrary.saveTemplate (resultName, *result);
    replaceGrooveRecorded ("Combine " + nameA + " and " + nameB, [&]
    {
        liveGrooveEditor->loadTemplate (*result);
        syncTimingParadigmWithGroove();
        hasCustomGroove.exchange (true);
        return true;
    });

    sendGrooveChangeMessage (TemplateLibraryChanged);
    sendGrooveChangeMessage (GrooveModified);
    Pulsekin::logLine (prefix + "Successfully combined " + nameA + " and " + nameB + " using method " + juce::String (methodId)
                       + " -> " + resultName + " (sample-accurate precision)");
}
