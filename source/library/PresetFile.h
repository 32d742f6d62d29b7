#pragma once

#include "groove/GrooveTemplate.h"

namespace Pulsekin
{
// The preset file format: a "GroovePreset" XML document holding a groove's name, category,
// description, steps, feel settings and grouped blocks.

// Largest preset file read: a full 256 x 8 groove is a few hundred kilobytes.
constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;

struct PresetWriteOptions
{
    bool withAuthor = false;    // author "User", as the processor writes user grooves
    bool withBlockSteps = true; // each block's Steps list
};

std::unique_ptr<juce::XmlElement> createPresetDocument (const GrooveTemplate& groove, PresetWriteOptions options);

// Writes the document next to the target and moves it into place, so a failure mid-write never
// leaves a damaged preset behind or destroys the one being replaced.
bool writePresetDocument (const juce::XmlElement& document, const juce::File& target);

// Applies a parsed "GroovePreset" document to the groove, every missing or unreadable value taking
// its default. listName and folderCategory stand in for a missing name and category.
void applyPresetDocument (const juce::XmlElement& document, GrooveTemplate& groove, const juce::String& listName,
                          const juce::String& folderCategory);

// The "GroupedBlocks" element shared by preset files and the host state. Reading clears the
// groove's blocks first and keeps only blocks inside the groove, clamped to what the editor makes.
void writeGroupedBlocks (const std::vector<GroupedBlock>& blocks, juce::XmlElement& parent, bool withSteps);
void readGroupedBlocks (const juce::XmlElement& blocksElement, GrooveTemplate& groove);

// A groove or category name made safe as one file or folder name inside the presets tree.
juce::String sanitisedPresetName (const juce::String& name);

// A preset's name becomes its file name, and file systems allow 255 bytes per name (fewer on some
// network and encrypted ones): names are kept to 100 characters and 200 bytes of UTF-8.
constexpr int maxPresetNameCharacters = 100;
constexpr int maxPresetNameBytes = 200;
bool presetNameFits (const juce::String& name);
} // namespace Pulsekin
