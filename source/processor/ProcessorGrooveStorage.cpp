// Saving the user's grooves as presets, and importing grooves from audio. Message thread.

#include "processor/TactwrightAudioProcessor.h"

#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"
#include "library/PresetFile.h"

// Names that would not fit in a file name are refused before anything is written. In the library
// the groove is stored as "category - name", for example "User - Night Swing". Any exception is
// logged and reported as false.
bool TactwrightAudioProcessor::saveCustomGroove (const juce::String& name, const juce::String& category, const GrooveTemplate& groove)
{
    if (! Pulsekin::presetNameFits (name))
    {
        Pulsekin::logLine ("ERROR: preset name too long for a file name: '" + name.substring (0, 40) + "...'");
        return false;
    }

    try
    {
        // Written first: a save that fails leaves the library as it was, and the caller tells the user.
        if (! saveGrooveToPersistentStorage (name, category, groove))
            return false;

        const auto libraryName = category + " - " + name;
        templateLibrary.saveTemplate (libraryName, groove);
        sendGrooveChangeMessage (TemplateLibraryChanged);
        Pulsekin::logLine ("SUCCESS: Custom groove saved successfully: '" + libraryName + "'");
        return true;
    }
    catch (const std::exception& e)
    {
        Pulsekin::logLine (juce::String ("ERROR saving custom groove: ") + e.what());
        return false;
    }
}

// Factory Presets, Factory and Hybrid, in any letter case, all go to Factory/Hybrid. Any other
// category becomes a sanitised folder under User, and an empty category maps to "User Creations".
// The file name is the sanitised name plus ".groove".
juce::File TactwrightAudioProcessor::presetFileFor (const juce::String& name, const juce::String& category) const
{
    const auto root = templateLibrary.getPresetsRoot();
    const bool hybrid = category.equalsIgnoreCase ("Factory Presets") || category.equalsIgnoreCase ("Factory")
                        || category.equalsIgnoreCase ("Hybrid");
    // Both parts are sanitised, so a typed category such as "../../x" stays inside the tree.
    const auto folder = hybrid ? root.getChildFile ("Factory").getChildFile ("Hybrid")
                               : root.getChildFile ("User").getChildFile (Pulsekin::sanitisedPresetName (category.isEmpty() ? "User Creations" : category));
    return folder.getChildFile (Pulsekin::sanitisedPresetName (name) + ".groove");
}

bool TactwrightAudioProcessor::saveGrooveToPersistentStorage (const juce::String& name, const juce::String& category,
                                                               const GrooveTemplate& groove)
{
    const auto root = templateLibrary.getPresetsRoot();
    // An empty presets root means there is no folder to write into, so nothing is written.
    if (root == juce::File())
    {
        Pulsekin::logLine ("ERROR: Failed to create presets directory: (no preset folder)");
        return false;
    }

    const auto file = presetFileFor (name, category);
    const auto folder = file.getParentDirectory();
    // The parent folder is created first and then the category folder, and the save fails if
    // either cannot be created.
    if (! folder.getParentDirectory().createDirectory())
    {
        Pulsekin::logLine ("ERROR: Failed to create presets directory: " + folder.getParentDirectory().getFullPathName());
        return false;
    }
    if (! folder.createDirectory())
    {
        Pulsekin::logLine ("ERROR: Failed to create category directory: " + folder.getFullPathName());
        return false;
    }

    const auto document = Pulsekin::createPresetDocument (groove, { true, false });
    // Before writing, the final file must lie under the presets root, so a path that still leaves
    // the tree is refused.
    if (! file.isAChildOf (root) || ! Pulsekin::writePresetDocument (*document, file))
    {
        Pulsekin::logLine ("ERROR: Failed to write preset file: " + file.getFullPathName());
        return false;
    }
    Pulsekin::logLine ("SUCCESS: Saved groove to: " + file.getFullPathName());
    return true;
}

bool TactwrightAudioProcessor::importAudioGroove (const juce::String& path)
{
    try
    {
        // After a successful import, the library change is announced and the groove is loaded by
        // the file's name without its extension. True is returned whether or not that load
        // succeeds.
        if (! templateLibrary.importAudioFile (path, getSampleRateWithFallback(), getCurrentBPM()))
            return false;
        sendGrooveChangeMessage (TemplateLibraryChanged);
        loadTemplate (Pulsekin::fileFromUserPath (path).getFileNameWithoutExtension());
        return true;
    }
    catch (const std::exception& e)
    {
        Pulsekin::logLine (juce::String ("ERROR importing audio groove: ") + e.what());
        return false;
    }
}
