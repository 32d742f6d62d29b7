#pragma once

#include "groove/GrooveTemplate.h"
#include "library/PresetManager.h"

#include <functional>
#include <map>
#include <memory>

// Every named groove the plug-in offers, by name and category: built-in swing templates, the
// factory grooves embedded in the plug-in, and grooves imported or saved while it runs.
// Message thread only; one recursive lock guards the map.
class TemplateLibrary
{
public:
    // Loads every preset of the user's preset tree (PresetManager::defaultPresetsRoot).
    TemplateLibrary();
    // Loads the presets under the given root; an empty File means no preset tree at all.
    explicit TemplateLibrary (const juce::File& presetsRoot);

    juce::File getPresetsRoot() const { return presetsRoot; }

    std::function<void (const juce::String&)> onTemplateLoaded;
    std::function<void (const juce::String&)> onTemplateImported;
    std::function<void()> onLibraryChanged;

    // A shared handle: replacing the entry later never leaves the holder with a dangling groove.
    std::shared_ptr<const GrooveTemplate> getTemplate (const juce::String& name) const;
    bool hasTemplate (const juce::String& name) const;
    juce::String getTemplateCategory (const juce::String& name) const;
    juce::StringArray getTemplateNames() const;
    juce::StringArray getCategories() const;
    juce::StringArray getTemplateNamesInCategory (const juce::String& category) const;
    juce::StringArray getCategoriesForSaving() const;
    const juce::StringArray& getGroupNames() const noexcept { return groupNames; }

    void saveTemplate (const juce::String& name, const GrooveTemplate& source);

    // Copies a stored groove into the destination, turning recorded high-resolution note events
    // into step timings at the given sample rate when the groove carries no timings of its own.
    bool loadTemplate (const juce::String& name, GrooveTemplate& destination, double sampleRate);

    // Add the groove of a MIDI or audio file, named after the file, in category "Imported".
    bool importMidiFile (const juce::String& path, double sampleRate, double bpm);
    bool importAudioFile (const juce::String& path, double sampleRate, double bpm);

    void loadBuiltInTemplates();
    void loadReferenceGroovesFromResources (double sampleRate, double bpm);

private:
    void loadPresets();
    bool importFile (const juce::String& path, const char* missingLine, const char* failureLine, const char* successFormat,
                     const std::function<bool (const juce::File&, GrooveTemplate&)>& extract);
    void store (const juce::String& name, std::shared_ptr<GrooveTemplate> groove);

    std::map<juce::String, std::shared_ptr<const GrooveTemplate>> templates;
    mutable juce::CriticalSection lock;
    juce::StringArray groupNames;
    juce::File presetsRoot;
};
