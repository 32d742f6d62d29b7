/*
 * Keeps a presets tree with factory, user and imported folders, plus an in-memory map from display
 * name to PresetInfo. Construction runs in a fixed order. First the folders are made, then factory
 * presets are written from the embedded MIDI resources unless a marker file says they already
 * were, and then every folder is scanned. Loading finds a file through its map entry and applies
 * it to a groove, and saving goes through the shared preset writer. The map is rebuilt only by
 * scanPresets, so files written after a scan stay unlisted until the next one.
 */
#include "library/PresetManager.h"

#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"
#include "library/FactoryGrooveResources.h"
#include "library/PresetFile.h"
#include "library/SafeXmlReading.h"

#include <cstdlib>

namespace
{
// Factory subfolders that are deleted with all their contents on every install check, whether or
// not the current marker exists.
const char* const deprecatedFactoryFolders[] = {
    "Rock", "Sample Edited", "Swing + Magnetism", "Basic Patterns", "Classic", "Combined Machines", "Deep Pocket",
    "Experimental", "Glitchy", "Glitchy Rhythms", "Hip Hop", "HipHop", "Jazz", "Electronic", "World",
    "User Creations", "Alternating Swing", "Hardware Fusion", "Magnetism", "Grouped Blocks"
};
// Older marker files, deleted before the current marker is looked for.
const char* const outdatedMarkers[] = { ".installed_v1", ".installed_v2", ".installed_v4_bundled", ".installed_v3_midi" };
} // namespace

PresetManager::PresetManager (juce::File presetsRoot) : root (std::move (presetsRoot))
{
    createDirectoryStructure();
    installFactoryPresetsIfNeeded();
    scanPresets();
}

juce::File PresetManager::defaultPresetsRoot()
{
    // The environment override is used only when it is set, non-empty and absolute; otherwise the
    // user application-data folder is used.
    if (const char* fromEnvironment = std::getenv ("PULSEKIN_PRESETS_ROOT"); fromEnvironment != nullptr && *fromEnvironment != 0)
        if (juce::File::isAbsolutePath (fromEnvironment))
            return juce::File (fromEnvironment);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Pulsekin").getChildFile ("Presets");
}

void PresetManager::createDirectoryStructure()
{
    // A folder that cannot be made is only logged, and scanPresets later skips any folder that is
    // not a directory.
    for (const auto& folder : { getFactoryFolder(), getUserFolder(), getImportedFolder() })
        if (! folder.isDirectory() && ! folder.createDirectory())
            Pulsekin::logLine ("PresetManager: cannot create " + folder.getFullPathName());
}

void PresetManager::installFactoryPresetsIfNeeded()
{
    const auto factory = getFactoryFolder();
    for (const auto* name : deprecatedFactoryFolders)
        if (const auto folder = factory.getChildFile (name); folder.isDirectory())
            folder.deleteRecursively();
    for (const auto* name : outdatedMarkers)
        if (const auto marker = factory.getChildFile (name); marker.existsAsFile())
            marker.deleteFile();

    const auto marker = factory.getChildFile (installedMarkerName);
    // With the marker present nothing is reinstalled, so deleted or edited factory presets stay as
    // the user left them.
    if (marker.existsAsFile())
        return;

    installMidiFactoryPresets();
    factory.createDirectory();
    // The marker is written even when some presets failed; the failures appear only in the log.
    if (! marker.replaceWithText ("Factory presets v5 (MIDI-based only) installed: " + juce::String (juce::Time::currentTimeMillis())))
        Pulsekin::logLine ("PresetManager: cannot write " + marker.getFullPathName());
}

void PresetManager::installMidiFactoryPresets()
{
    const auto factory = getFactoryFolder();
    // Family folders are made up front, so each save has its parent folder in place.
    for (const auto& family : Pulsekin::factoryGrooveFamilies())
        factory.getChildFile (family).createDirectory();

    int created = 0;
    int errors = 0;
    for (const auto& resource : Pulsekin::factoryGrooveResources())
    {
        if (resource.data == nullptr || resource.size <= 0)
            continue;
        // Resources whose family is not in the fixed list are skipped and not counted as errors.
        if (! Pulsekin::factoryGrooveFamilies().contains (resource.family))
        {
            Pulsekin::logLine ("  Skipping non-hardware MIDI: " + resource.resourceName);
            continue;
        }

        // Read straight from the embedded bytes: nothing goes through the temporary folder.
        juce::MidiFile midiFile;
        GrooveTemplate groove;
        groove.setNumSteps (16);
        groove.setNumBars (4);
        groove.initDefaultPattern();
        // Parsing must succeed, shown by an empty message, before loadFromMidi runs; the rate and
        // tempo are fixed here.
        const bool extracted = Pulsekin::readGrooveMidiData (resource.data, static_cast<size_t> (resource.size), midiFile).isEmpty()
                               && groove.loadFromMidi (midiFile, 48000.0, 120.0, resource.resourceName);
        if (! extracted)
        {
            ++errors;
            continue;
        }

        groove.setName (resource.grooveName);
        groove.setCategory (resource.family);
        groove.setDescription ("Hardware MIDI groove from " + resource.family);
        // Each file is named after its groove inside its family folder, e.g.
        // 12BitClassic/12BitClassic51.groove.
        if (savePreset (groove, factory.getChildFile (resource.family).getChildFile (resource.grooveName + ".groove")))
            ++created;
        else
            ++errors;
    }
    Pulsekin::logLine (juce::String::formatted ("Created %d presets, %d errors", created, errors));
}

void PresetManager::scanPresets()
{
    // Factory is scanned first, so on a name clash the factory preset keeps the plain name and
    // user or imported ones get suffixes.
    presets.clear();
    if (getFactoryFolder().isDirectory())
        scanDirectory (getFactoryFolder(), true);
    if (getUserFolder().isDirectory())
        scanDirectory (getUserFolder(), false);
    if (getImportedFolder().isDirectory())
        scanDirectory (getImportedFolder(), false);
}

void PresetManager::scanDirectory (const juce::File& folder, bool isFactory)
{
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.groove;*.pulsekin;*.xml");
    // The order also sets which of two clashing files within one folder gets the suffix.
    files.sort(); // a stable order decides which duplicate keeps the plain name

    for (const auto& file : files)
    {
        if (file.isHidden() || file.getFileName().startsWithChar ('.'))
            continue; // a save in progress elsewhere

        try
        {
            PresetInfo info;
            info.name = file.getFileNameWithoutExtension();
            // Files directly in a root folder get category Factory or User; deeper files take
            // their immediate parent folder's name.
            info.category = file.getParentDirectory() != folder ? file.getParentDirectory().getFileName()
                                                                  : juce::String (isFactory ? "Factory" : "User");
            info.author = "Unknown";
            info.creationTime = file.getCreationTime().toMilliseconds();
            info.modificationTime = file.getLastModificationTime().toMilliseconds();
            info.isFactory = isFactory;
            info.file = file;

            // A file that cannot be read or is not a GroovePreset is still listed, with author
            // Unknown and no description.
            if (const auto header = Pulsekin::readUntrustedXmlFile (file, Pulsekin::maxPresetFileBytes, true);
                header != nullptr && header->hasTagName ("GroovePreset"))
            {
                info.author = header->getStringAttribute ("author", "Unknown");
                info.description = header->getStringAttribute ("description");
            }

            auto key = info.name;
            // On a clash, "name (category)" is tried first, then "name 2", "name 3" and so on: a
            // second Groove in Jazz becomes "Groove (Jazz)", and a third becomes "Groove 2".
            if (presets.count (key) != 0)
                key = info.name + " (" + info.category + ")";
            for (int n = 2; presets.count (key) != 0; ++n)
                key = info.name + " " + juce::String (n);
            // The stored name is the unique key, so the names getPresetNames returns are exactly
            // what getPresetInfo and loadPreset look up.
            info.name = key;
            presets[key] = info;
        }
        catch (const std::exception& e)
        {
            Pulsekin::logLine ("PresetManager: skipping " + file.getFullPathName() + ": " + e.what());
        }
    }
}

juce::StringArray PresetManager::getPresetNames() const
{
    juce::StringArray names;
    for (const auto& entry : presets)
        names.add (entry.first);
    return names;
}

const PresetInfo* PresetManager::getPresetInfo (const juce::String& name) const
{
    const auto found = presets.find (name);
    // The pointer refers into the map and stays valid only until the next scan clears it.
    return found != presets.end() ? &found->second : nullptr;
}

bool PresetManager::loadPreset (const juce::String& name, GrooveTemplate& groove) const
{
    const auto* info = getPresetInfo (name);
    if (info == nullptr)
    {
        Pulsekin::logLine ("Preset not found: " + name);
        return false;
    }
    // An entry can outlive its file, since the map is refreshed only by scanPresets.
    if (info->file == juce::File() || ! info->file.existsAsFile())
    {
        Pulsekin::logLine ("Preset file missing: " + info->file.getFullPathName());
        return false;
    }

    const auto document = Pulsekin::readUntrustedXmlFile (info->file, Pulsekin::maxPresetFileBytes, false, 8);
    if (document == nullptr || ! document->hasTagName ("GroovePreset"))
    {
        Pulsekin::logLine ("Invalid preset file format: " + info->file.getFullPathName());
        return false;
    }

    // The map key and folder category stand in for a missing name and category; the groove is
    // touched only once the document has parsed as a GroovePreset.
    Pulsekin::applyPresetDocument (*document, groove, name, info->category);
    return true;
}

bool PresetManager::savePreset (const GrooveTemplate& groove, const juce::File& path)
{
    // No author attribute, and each block's Steps list is written.
    const auto document = Pulsekin::createPresetDocument (groove, { false, true });
    return Pulsekin::writePresetDocument (*document, path);
}
