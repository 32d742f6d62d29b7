#include "library/TemplateLibrary.h"

#include <cstdio>

namespace
{
using Lock = juce::ScopedLock;

juce::String effectiveCategory (const GrooveTemplate& groove)
{
    // getCategory already maps an empty category to "User Creations".
    return groove.getCategory();
}

void addSorted (juce::StringArray& list, const juce::String& value)
{
    list.addIfNotAlreadyThere (value);
}
} // namespace

TemplateLibrary::TemplateLibrary()
{
    groupNames.addArray ({ "12BitClassic", "90sSampler", "AnalogDrumBox", "ClassicSeq", "ModernSeq",
                           "NuclearDrumMachine", "VintageSampler", "Hybrid", "Imported", "User" });
    std::printf ("TemplateLibrary: initialised with %d groups\n", groupNames.size());
    std::fflush (stdout);
}

const GrooveTemplate* TemplateLibrary::getTemplate (const juce::String& name) const
{
    const Lock l (lock);
    const auto found = templates.find (name);
    return found != templates.end() ? found->second.get() : nullptr;
}

bool TemplateLibrary::hasTemplate (const juce::String& name) const { return getTemplate (name) != nullptr; }

juce::String TemplateLibrary::getTemplateCategory (const juce::String& name) const
{
    const Lock l (lock);
    const auto* groove = getTemplate (name);
    return groove != nullptr ? effectiveCategory (*groove) : juce::String ("User Creations");
}

juce::StringArray TemplateLibrary::getTemplateNames() const
{
    const Lock l (lock);
    juce::StringArray names;
    for (const auto& entry : templates)
        names.add (entry.first);
    return names; // the map keeps them in ascending order
}

juce::StringArray TemplateLibrary::getCategories() const
{
    const Lock l (lock);
    juce::StringArray categories;
    for (const auto& entry : templates)
        addSorted (categories, effectiveCategory (*entry.second));
    categories.sort (false);
    return categories;
}

juce::StringArray TemplateLibrary::getTemplateNamesInCategory (const juce::String& category) const
{
    const Lock l (lock);
    juce::StringArray names;
    for (const auto& entry : templates)
        if (effectiveCategory (*entry.second) == category)
            names.add (entry.first);
    return names;
}

juce::StringArray TemplateLibrary::getCategoriesForSaving() const
{
    auto categories = getCategories();
    addSorted (categories, "User Creations");
    addSorted (categories, "Imported");
    categories.sort (false);
    return categories;
}

void TemplateLibrary::store (const juce::String& name, std::unique_ptr<GrooveTemplate> groove)
{
    const Lock l (lock);
    templates[name] = std::move (groove);
}

void TemplateLibrary::saveTemplate (const juce::String& name, const GrooveTemplate& source)
{
    if (name.isEmpty())
    {
        std::printf ("TemplateLibrary::saveTemplate: Empty template name provided\n");
        std::fflush (stdout);
        return;
    }

    auto copy = std::make_unique<GrooveTemplate>();
    *copy = source;
    copy->setName (name);
    store (name, std::move (copy));

    if (onLibraryChanged)
        onLibraryChanged();
}

void TemplateLibrary::loadBuiltInTemplates()
{
    // Odd-step delays in samples at 48 kHz / 120 BPM, where one sixteenth is 6000 samples.
    const std::pair<const char*, double> swings[] = { { "Straight", 0.0 }, { "Swing55", 600.0 },
                                                      { "Swing60", 1200.0 }, { "Swing67", 2000.0 } };

    for (const auto& [name, oddDelaySamples] : swings)
    {
        auto groove = std::make_unique<GrooveTemplate>();
        groove->setNumSteps (16);
        groove->setNumBars (4);
        groove->setActiveStepCount (64);
        for (int step = 0; step < 64; ++step)
        {
            groove->setStepVelocity (step, 0.8f);
            groove->setStepTimingFromSamples (step, step % 2 == 1 ? oddDelaySamples : 0.0, 48000.0, 120.0);
        }
        groove->saveUnmodulatedTimings();
        groove->setName (name);
        groove->setCategory ("Basic Patterns");
        store (name, std::move (groove));
    }
}

void TemplateLibrary::loadReferenceGroovesFromResources (double sampleRate, double)
{
    if (sampleRate < 8000.0)
    {
        std::printf ("ERROR: Invalid sample rate %.1f Hz in loadReferenceGroovesFromResources!\n", sampleRate);
        std::fflush (stdout);
        return;
    }
    // The factory grooves arrive with MIDI groove extraction; until then the library holds the
    // built-in templates only.
}
