/*
 * Answers every groove lookup from three layers: this instance's own additions in templates, the
 * process-wide factory map that factoryLayer points to, and the preset-tree snapshot that
 * presetLayer fetches lazily. All lookups go through findLocked and all listings through
 * mergedLocked, both called with the lock held; the lock is a CriticalSection, so store() can
 * relock it inside importFile's locked block. loadTemplate copies a stored groove and, if needed,
 * derives step timings from its recorded events, while the import paths run an extractor and store
 * the result. Callbacks fire only after the locked scope has closed.
 */
#include "library/TemplateLibrary.h"

#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"
#include "library/AudioGrooveExtraction.h"
#include "library/MidiGrooveExtraction.h"
#include "library/SharedGrooveCatalogues.h"

#include <cmath>

namespace
{
using Lock = juce::ScopedLock;

// True when the first eight steps all have velocity 0.8 and zero timing, each within 1e-4. It only
// drives the warning in getTemplate.
bool looksLikeDefaultPattern (const GrooveTemplate& groove)
{
    for (int step = 0; step < 8; ++step)
        if (std::abs (groove.getStepVelocity (step) - 0.8f) > 1.0e-4f || std::abs (groove.getStepTiming (step)) > 1.0e-4f)
            return false;
    return true;
}
} // namespace

TemplateLibrary::TemplateLibrary() : TemplateLibrary (PresetManager::defaultPresetsRoot()) {}

TemplateLibrary::TemplateLibrary (const juce::File& root) : presetsRoot (root)
{
    // Ten fixed group names, handed out unchanged by getGroupNames; nothing else in this file
    // reads them.
    groupNames.addArray ({ "12BitClassic", "90sSampler", "AnalogDrumBox", "ClassicSeq", "ModernSeq",
                           "NuclearDrumMachine", "VintageSampler", "Hybrid", "Imported", "User" });
    Pulsekin::logLine (juce::String::formatted ("TemplateLibrary: initialised with %d groups", groupNames.size()));
}

// Caller holds the lock. The snapshot is fetched once per instance and then kept, so later preset
// saves reach only instances that have not read it yet. An empty root yields an empty but non-null
// map, so it is never fetched again.
const Pulsekin::SharedGrooveMap& TemplateLibrary::presetLayerLocked() const
{
    if (presetLayer == nullptr)
    {
        presetLayer = Pulsekin::presetTreeGrooves (presetsRoot);
        // Runs after presetLayer is set, so the count includes presets; the full merge copy is
        // built only when diagnostics are on.
        if (Pulsekin::diagnosticsEnabled())
            Pulsekin::logLine (juce::String::formatted ("Template library holds %d grooves", static_cast<int> (mergedLocked().size())));
    }
    return *presetLayer;
}

// Caller holds the lock; returns nullptr when no layer has the name.
std::shared_ptr<const GrooveTemplate> TemplateLibrary::findLocked (const juce::String& name) const
{
    if (const auto found = templates.find (name); found != templates.end())
        return found->second;
    if (factoryLayer != nullptr)
        if (const auto found = factoryLayer->find (name); found != factoryLayer->end())
            return found->second;

    // Read only when neither this instance nor the factory has the name.
    const auto& presets = presetLayerLocked();
    const auto found = presets.find (name);
    return found != presets.end() ? found->second : nullptr;
}

// std::map::insert skips keys already present, which is what makes earlier layers win. If
// presetLayer has not been fetched yet, presets are missing from the result.
Pulsekin::SharedGrooveMap TemplateLibrary::mergedLocked() const
{
    // The first layer holding a name wins: own additions, then factory grooves, then presets.
    Pulsekin::SharedGrooveMap merged (templates.begin(), templates.end());
    if (factoryLayer != nullptr)
        merged.insert (factoryLayer->begin(), factoryLayer->end());
    if (presetLayer != nullptr)
        merged.insert (presetLayer->begin(), presetLayer->end());
    return merged;
}

// factoryLayer points at a function-local static that lives for the process. A later store() of a
// factory name goes into templates and then wins again.
void TemplateLibrary::addSharedFactoryGrooves()
{
    const Lock l (lock);
    factoryLayer = &Pulsekin::builtInAndFactoryGrooves();
    // A factory name replaces an earlier addition of the same name, as loading the factory did.
    for (const auto& entry : *factoryLayer)
        templates.erase (entry.first);
}

Pulsekin::SharedGrooveMap TemplateLibrary::getStoredTemplates() const
{
    const Lock l (lock);
    // Forces the preset layer in first; otherwise mergedLocked would leave presets out.
    presetLayerLocked();
    return mergedLocked();
}

std::shared_ptr<const GrooveTemplate> TemplateLibrary::getTemplate (const juce::String& name) const
{
    const Lock l (lock);
    auto stored = findLocked (name);
    // Only logs; the groove is still returned.
    if (stored != nullptr && looksLikeDefaultPattern (*stored))
        Pulsekin::logLine ("TemplateLibrary: WARNING - template '" + name + "' starts like the plain default pattern");
    return stored;
}

bool TemplateLibrary::hasTemplate (const juce::String& name) const
{
    const Lock l (lock);
    return findLocked (name) != nullptr;
}

juce::String TemplateLibrary::getTemplateCategory (const juce::String& name) const
{
    const Lock l (lock);
    const auto found = findLocked (name);
    // GrooveTemplate::getCategory already answers "User Creations" for an empty category.
    return found != nullptr ? found->getCategory() : juce::String ("User Creations");
}

juce::StringArray TemplateLibrary::getTemplateNames() const
{
    juce::StringArray names;
    for (const auto& entry : getStoredTemplates())
        names.add (entry.first);
    // Each getter in this group builds a full merged copy under the lock.
    return names; // the map keeps them in ascending order
}

juce::StringArray TemplateLibrary::getCategories() const
{
    juce::StringArray categories;
    for (const auto& entry : getStoredTemplates())
        categories.addIfNotAlreadyThere (entry.second->getCategory());
    // sort(false) is case-sensitive, so "basic" sorts after "User Creations".
    categories.sort (false);
    return categories;
}

juce::StringArray TemplateLibrary::getTemplateNamesInCategory (const juce::String& category) const
{
    juce::StringArray names;
    for (const auto& entry : getStoredTemplates())
        if (entry.second->getCategory() == category)
            names.add (entry.first);
    return names;
}

// Adds the two save targets even when no stored groove uses them yet.
juce::StringArray TemplateLibrary::getCategoriesForSaving() const
{
    auto categories = getCategories();
    categories.addIfNotAlreadyThere ("User Creations");
    categories.addIfNotAlreadyThere ("Imported");
    categories.sort (false);
    return categories;
}

// Replacing a name only drops the map's reference; shared_ptr holders from getTemplate keep the
// old groove.
void TemplateLibrary::store (const juce::String& name, std::shared_ptr<GrooveTemplate> groove)
{
    const Lock l (lock);
    templates[name] = std::move (groove);
}

// Only the instance's own layer changes; nothing is written to the preset tree here.
void TemplateLibrary::saveTemplate (const juce::String& name, const GrooveTemplate& source)
{
    if (name.isEmpty())
    {
        Pulsekin::logLine ("TemplateLibrary::saveTemplate: Empty template name provided");
        return;
    }

    try
    {
        // assignWhole makes a copy that is not tied to the caller's source, and setName makes the
        // stored name match the key. Exceptions from the allocation or the copy are logged, and
        // then no callback fires.
        auto copy = std::make_shared<GrooveTemplate>();
        copy->assignWhole (source);
        copy->setName (name);
        store (name, std::move (copy));
    }
    catch (const std::exception& e)
    {
        Pulsekin::logLine ("TemplateLibrary: Exception saving template '" + name + "': " + e.what());
        return;
    }

    if (onLibraryChanged)
        onLibraryChanged();
}

bool TemplateLibrary::loadTemplate (const juce::String& name, GrooveTemplate& destination, double sampleRate)
{
    {
        const Lock l (lock);
        const auto found = findLocked (name);
        if (found == nullptr)
        {
            Pulsekin::logLine ("TemplateLibrary: Template '" + name + "' not found");
            return false;
        }

        const auto& stored = *found;
        destination = stored;

        // Any of the 64 step timings beyond 1e-4 means the groove keeps its own timings and its
        // events are ignored.
        bool carriesTimings = false;
        for (int step = 0; step < 64 && ! carriesTimings; ++step)
            carriesTimings = std::abs (destination.getStepTiming (step)) > 1.0e-4f;

        const auto events = stored.getHighResEvents();
        if (! carriesTimings && ! events.empty())
        {
            // Written as a negated >= so NaN is rejected too; at that point destination already
            // holds the stored copy.
            if (! (sampleRate >= 8000.0))
            {
                Pulsekin::logLine (juce::String::formatted ("ERROR: Invalid sample rate %.1f Hz in loadTemplate - cannot convert timing!", sampleRate));
                return false;
            }

            const double recordedRate = stored.getExtractionSampleRate();
            // Rescales only when the recorded rate is known (above 8000) and differs by more than
            // 1 Hz. For example, recorded at 44100 and loaded at 48000 gives a factor of
            // 48000/44100.
            const double factor = (recordedRate > 8000.0 && std::abs (recordedRate - sampleRate) > 1.0) ? sampleRate / recordedRate : 1.0;
            // Fixed at 120 BPM: 48000 Hz gives 48000 * 60 / 120 * 0.25 = 6000 samples per
            // sixteenth.
            const double samplesPer16th = sampleRate * 60.0 / 120.0 * 0.25;

            for (const auto& event : events)
            {
                // At 48 kHz, an event at sample 5700 gives position 0.95, which rounds to step 1
                // with timing -0.05. Positions from 63.5 upward, and negative ones, are dropped.
                // When two events round to the same step, the later one overwrites the earlier.
                const double position = event.samplePosition * factor / samplesPer16th;
                const double step = std::round (position);
                if (step < 0.0 || step > 63.0)
                    continue;
                // Measured from the step the event is assigned to, not the one it started in: an
                // event just before a grid line belongs to that line and is early, not late.
                destination.setStepTiming (static_cast<int> (step), static_cast<float> (position - step));
                destination.setStepVelocity (static_cast<int> (step), event.velocity);
            }
        }
    }

    if (onTemplateLoaded)
        onTemplateLoaded (name);
    return true;
}

bool TemplateLibrary::importMidiFile (const juce::String& path, double sampleRate, double bpm)
{
    // The lambda reports a MIDI read problem as a non-empty string; an empty string means the file
    // was read.
    return importFile (path, "ERROR: MIDI file does not exist", "ERROR: Failed to extract timing from MIDI",
                       "SUCCESS: Template '%s' imported", [&] (const juce::File& file, GrooveTemplate& groove)
    {
        juce::MidiFile midiFile;
        if (const auto problem = Pulsekin::readGrooveMidiFile (file, midiFile); problem.isNotEmpty())
        {
            Pulsekin::logLine ("ERROR: Failed to read MIDI file: " + problem);
            return false;
        }
        return extractTimingFromMidi (midiFile, groove, sampleRate, bpm);
    });
}

bool TemplateLibrary::importAudioFile (const juce::String& path, double sampleRate, double bpm)
{
    return importFile (path, "ERROR: Audio file does not exist", "ERROR: Failed to extract groove from audio",
                       "SUCCESS: Audio groove '%s' imported", [&] (const juce::File& file, GrooveTemplate& groove)
    {
        return Pulsekin::extractGrooveFromAudio (file.getFullPathName(), groove, sampleRate, bpm);
    });
}

bool TemplateLibrary::importFile (const juce::String& path, const char* missingLine, const char* failureLine,
                                  const char* successFormat,
                                  const std::function<bool (const juce::File&, GrooveTemplate&)>& extract)
{
    juce::String name;
    {
        // Held through the whole extraction, so other library calls wait. store() relocks the same
        // CriticalSection, which is allowed because it is recursive.
        const Lock l (lock);
        const auto file = Pulsekin::fileFromUserPath (path);
        if (! file.existsAsFile())
        {
            Pulsekin::logLine (missingLine);
            return false;
        }

        // The platform's own path rules name the groove (my.groove.mid gives "my.groove").
        name = file.getFileNameWithoutExtension();
        // Covers a file name that is only an extension.
        if (name.isEmpty())
            name = "Imported Groove";

        auto groove = std::make_shared<GrooveTemplate>();
        groove->setName (name);
        groove->setCategory ("Imported");
        if (! extract (file, *groove))
        {
            Pulsekin::logLine (failureLine);
            return false;
        }
        // Importing a file with the same base name replaces the earlier import.
        store (name, std::move (groove));
    }

    if (onTemplateImported)
        onTemplateImported (name);
    if (onLibraryChanged)
        onLibraryChanged();
    // successFormat must hold exactly one %s, which receives the name as UTF-8.
    Pulsekin::logLine (juce::String::formatted (successFormat, name.toRawUTF8()));
    return true;
}

void TemplateLibrary::loadBuiltInTemplates()
{
    // Odd-step delays in samples at 48 kHz / 120 BPM, where one sixteenth is 6000 samples.
    const std::pair<const char*, double> swings[] = { { "Straight", 0.0 }, { "Swing55", 600.0 },
                                                      { "Swing60", 1200.0 }, { "Swing67", 2000.0 } };

    // 600 samples is a tenth of a sixteenth, and 2000 a third. Each template covers 16 steps times
    // 4 bars, which is 64 steps.
    for (const auto& [name, oddDelaySamples] : swings)
    {
        auto groove = std::make_shared<GrooveTemplate>();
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
        // Built-ins go into the instance's own layer, so they win over factory grooves and presets
        // of the same name.
        store (name, std::move (groove));
    }
}
