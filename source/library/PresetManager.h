#pragma once

#include "groove/GrooveTemplate.h"

#include <map>

struct PresetInfo
{
    juce::String name;
    juce::String category;
    juce::String author;
    juce::String description;
    juce::int64 creationTime = 0;
    juce::int64 modificationTime = 0;
    bool isFactory = false;
    juce::File file;
};

// The per-user folder tree of preset files: Factory (with the installed MIDI-derived presets and
// the user's Hybrid grooves), User (one folder per category) and Imported. Message thread.
class PresetManager
{
public:
    // Builds the tree under the root, installs the factory presets once, and scans.
    explicit PresetManager (juce::File presetsRoot);

    // The user's application-data folder + "Pulsekin/Presets", or the folder named by the
    // PULSEKIN_PRESETS_ROOT environment variable (tests and tools point it at a scratch folder).
    static juce::File defaultPresetsRoot();

    void createDirectoryStructure();
    void installFactoryPresetsIfNeeded();
    void scanPresets();

    juce::StringArray getPresetNames() const;
    const PresetInfo* getPresetInfo (const juce::String& name) const;
    bool loadPreset (const juce::String& name, GrooveTemplate& groove) const;
    static bool savePreset (const GrooveTemplate& groove, const juce::File& path);

    juce::File getRoot() const { return root; }
    juce::File getFactoryFolder() const { return root.getChildFile ("Factory"); }
    juce::File getUserFolder() const { return root.getChildFile ("User"); }
    juce::File getImportedFolder() const { return root.getChildFile ("Imported"); }

    static constexpr const char* installedMarkerName = ".installed_v5_midi_only";

private:
    void installMidiFactoryPresets();
    void scanDirectory (const juce::File& folder, bool isFactory);

    juce::File root;
    std::map<juce::String, PresetInfo> presets;
};
