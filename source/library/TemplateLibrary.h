#pragma once

#include "groove/GrooveTemplate.h"
#include "library/PresetManager.h"
#include "library/SharedGrooveCatalogues.h"

#include <functional>
#include <map>
#include <memory>

// Every named groove the plug-in offers, by name and category: built-in swing templates, the
// factory grooves embedded in the plug-in, the presets of the user's tree, and grooves imported or
// saved while it runs. An instance's own additions win over factory grooves, which win over presets
// of the same name. Message thread only; one recursive lock guards the map.
class TemplateLibrary
{
public:
    // Offers the presets of the user's preset tree (PresetManager::defaultPresetsRoot).
    TemplateLibrary();
    // Offers the presets under the given root; an empty File means no preset tree at all. The tree
    // is read (and created) only when a lookup first needs it, from the process-wide snapshot.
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
    // The built-in templates and factory grooves every instance shares (see SharedGrooveCatalogues).
    void addSharedFactoryGrooves();

    // Every groove offered, by name (reads the preset tree if it has not been read yet).
    Pulsekin::SharedGrooveMap getStoredTemplates() const;

private:
    // The preset tree's layer, read from the process-wide snapshot on first need.
    const Pulsekin::SharedGrooveMap& presetLayerLocked() const;
    // Looks a name up layer by layer; the preset tree is read only when no other layer has it.
    std::shared_ptr<const GrooveTemplate> findLocked (const juce::String& name) const;
    Pulsekin::SharedGrooveMap mergedLocked() const;
    bool importFile (const juce::String& path, const char* missingLine, const char* failureLine, const char* successFormat,
                     const std::function<bool (const juce::File&, GrooveTemplate&)>& extract);
    void store (const juce::String& name, std::shared_ptr<GrooveTemplate> groove);

    // Three layers, looked up in this order: this instance's own additions, the factory grooves
    // shared by every instance, and the process-wide snapshot of the preset tree (read when a
    // lookup first needs it, hence mutable).
    Pulsekin::SharedGrooveMap templates;
    const Pulsekin::SharedGrooveMap* factoryLayer = nullptr;
    mutable std::shared_ptr<const Pulsekin::SharedGrooveMap> presetLayer;
    mutable juce::CriticalSection lock;
    juce::StringArray groupNames;
    juce::File presetsRoot;
};
