/*
 * Reads and writes the GroovePreset XML format. createPresetDocument writes a Timing element with
 * one Step per grid position, an optional Feel element, a Parameters element and, when there are
 * any, GroupedBlocks. applyPresetDocument resets the groove to its default pattern and applies
 * those elements back, reading every attribute through helpers that fall back to a default. Feel
 * is applied after the child loop so it sees the final grid, while blocks are checked against the
 * grid as it stands when their element is reached. writePresetDocument goes through a hidden
 * temporary file, and the name helpers keep a groove name usable as a file name.
 */
#include "library/PresetFile.h"

#include "library/SafeXmlReading.h"
#include "library/SharedGrooveCatalogues.h"

#include <cmath>

namespace Pulsekin
{
namespace
{
// Case-insensitive search for the first child with the tag; returns nullptr when there is none,
// which callers test before use.
const juce::XmlElement* childNamed (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// An absent attribute or a non-finite value gives the fallback, so NaN or infinity never reaches
// the groove's setters.
float floatAttribute (const juce::XmlElement& element, const char* name, float fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    const auto value = static_cast<float> (readNumberAttribute (element, name));
    return std::isfinite (value) ? value : fallback;
}

int intAttribute (const juce::XmlElement& element, const char* name, int fallback)
{
    return readIntAttribute (element, name, fallback);
}

// Any clock-derived default id, as a block without one gets.
int timeBasedBlockId()
{
    const auto now = juce::Time::getCurrentTime();
    // Equals the current millisecond count; the uint32 cast keeps its low 32 bits, which may read
    // as negative once cast to int.
    return static_cast<int> (static_cast<juce::uint32> (now.toMilliseconds() / 1000 * 1000 + now.getMilliseconds()));
}

void applyTiming (const juce::XmlElement& timing, GrooveTemplate& groove)
{
    // Steps per bar and bars are set first, because total, the division check and the step index
    // range all depend on them; the defaults are 16 and 1.
    groove.setNumSteps (intAttribute (timing, "numSteps", 16));
    groove.setNumBars (intAttribute (timing, "numBars", 1));
    // Read back from the groove rather than computed from the attributes, so it matches whatever
    // the setters stored.
    const int total = groove.getTotalSteps();

    // The grid decides: a stored division is taken when it has the file's steps per bar; files
    // without one (or with one that disagrees) get the division of their grid, when there is one.
    const int stepsPerBar = groove.getNumSteps();
    const int stored = intAttribute (timing, "timingDivision", 0);
    // For example, a file with 16 steps per bar whose stored division belongs to another step
    // count falls back to divisionForStepsPerBar(16); a result of 0 leaves the division unchanged.
    if (stored >= firstTimingDivisionId && stored <= lastTimingDivisionId && stepsPerBarFor (stored) == stepsPerBar)
        groove.setTimingDivision (stored);
    else if (const int derived = divisionForStepsPerBar (stepsPerBar); derived != 0)
        groove.setTimingDivision (derived);

    for (auto* step : timing.getChildIterator())
    {
        if (! step->getTagName().equalsIgnoreCase ("Step"))
            continue;
        const int index = readIntAttribute (*step, "index");
        // Steps whose index lies outside the grid are skipped.
        if (index < 0 || index >= total)
            continue;
        // Missing attributes give timing 0, velocity 0.8 and duration 1.0; grid positions without
        // a Step element keep the default pattern set by applyPresetDocument.
        groove.setStepTimingResizing (index, floatAttribute (*step, "timing", 0.0f));
        groove.setStepVelocity (index, floatAttribute (*step, "velocity", 0.8f));
        groove.setStepDuration (index, floatAttribute (*step, "duration", 1.0f));
    }
}

void applyFeel (const juce::XmlElement& element, GrooveTemplate& groove)
{
    const auto total = static_cast<size_t> (groove.getTotalSteps());
    GrooveTemplate::SavedFeel feel;
    feel.present = true;
    feel.swing = juce::jlimit (-1.0f, 1.0f, floatAttribute (element, "swing", 0.0f));
    feel.velocityDepth = juce::jlimit (0.0f, 2.0f, floatAttribute (element, "velocityDepth", 1.0f));
    feel.magnetism = juce::jlimit (-1.0f, 1.0f, floatAttribute (element, "magnetism", 0.0f));
    // Starts from the groove's current timings and velocities, padded to the grid with 0 and 0.8,
    // so a Feel element without Base children keeps the steps as loaded.
    feel.baseTimings = groove.getStepTimings();
    feel.baseVelocities = groove.getStepVelocities();
    feel.baseTimings.resize (total, 0.0f);
    feel.baseVelocities.resize (total, 0.8f);
    for (auto* step : element.getChildIterator())
    {
        // Children other than Base map to -1 and fall out at the range check.
        const int index = step->getTagName().equalsIgnoreCase ("Base") ? readIntAttribute (*step, "index") : -1;
        if (index < 0 || index >= (int) total)
            continue;
        // Base timings are held to -0.49..0.49 and velocities to 0..1, whatever the file says.
        feel.baseTimings[(size_t) index] = juce::jlimit (-0.49f, 0.49f, floatAttribute (*step, "timing", 0.0f));
        feel.baseVelocities[(size_t) index] = juce::jlimit (0.0f, 1.0f, floatAttribute (*step, "velocity", 0.8f));
    }
    groove.setSavedFeel (std::move (feel));
}

void applyParameters (const juce::XmlElement& parameters, GrooveTemplate& groove)
{
    // Only swing is clamped here; velocityDepth, beatMagnetism and activeSteps go to the setters
    // as read.
    groove.setSwingAmount (juce::jlimit (0.0f, 1.0f, floatAttribute (parameters, "swingAmount", 0.5f)));
    groove.setVelocityDepth (floatAttribute (parameters, "velocityDepth", 0.7f));
    groove.setBeatMagnetism (floatAttribute (parameters, "beatMagnetism", 0.5f));
    groove.setActiveStepCount (intAttribute (parameters, "activeSteps", 16));
}

} // namespace

// Blocks are clamped to what the editor can make and must lie inside the groove: a preset file
// may come from anywhere, and a block of a billion subdivisions would exhaust memory on export.
void readGroupedBlocks (const juce::XmlElement& blocks, GrooveTemplate& groove)
{
    // Cleared first, so an element with no acceptable Group leaves the groove with no blocks at
    // all.
    groove.clearGroupedBlocks();
    const int total = groove.getTotalSteps();

    for (auto* group : blocks.getChildIterator())
    {
        if (! group->getTagName().equalsIgnoreCase ("Group"))
            continue;

        GroupedBlock block;
        // Only a missing id gets a clock-based one; ids read from the file are not checked for
        // uniqueness here.
        block.id = group->hasAttribute ("id") ? readIntAttribute (*group, "id") : timeBasedBlockId();
        block.startStep = intAttribute (*group, "startStep", 0);
        block.endStep = intAttribute (*group, "endStep", 0);
        block.subdivisions = juce::jlimit (1, 1024, intAttribute (*group, "subdivisions", 8));
        block.tension = juce::jlimit (-1.0f, 1.0f, floatAttribute (*group, "tension", 0.0f));
        block.rotation = juce::jlimit (0.0f, 1.0f, floatAttribute (*group, "rotation", 0.0f));
        block.velocity = juce::jlimit (0.0f, 1.0f, floatAttribute (*group, "velocity", 0.7f));
        block.gate = juce::jlimit (10.0f, 100.0f, floatAttribute (*group, "gate", 100.0f));
        block.fade = juce::jlimit (-100.0f, 100.0f, floatAttribute (*group, "fade", 0.0f));
        block.envelopeType = juce::jlimit (0, 4, intAttribute (*group, "envelopeType", 0));
        // The range check runs after every attribute is read. With 64 steps, start 60 and end 63
        // is kept, while end 64, or start 5 with end 3, is dropped.
        if (block.startStep < 0 || block.endStep < block.startStep || block.endStep >= total)
            continue;

        // Listed indices are checked only against the grid, not against startStep..endStep, and
        // any outside the grid are dropped one by one.
        if (const auto* steps = childNamed (*group, "Steps"))
            for (auto* step : steps->getChildIterator())
                if (step->getTagName().equalsIgnoreCase ("Step"))
                    if (const int index = readIntAttribute (*step, "index"); index >= 0 && index < total)
                        block.stepIndices.push_back (index);

        // Without a usable Steps list the block covers start to end inclusive: start 4 and end 7
        // give 4, 5, 6, 7.
        if (block.stepIndices.empty())
            for (int step = block.startStep; step <= block.endStep; ++step)
                block.stepIndices.push_back (step);

        groove.addGroupedBlock (block); // drops a block overlapping an earlier one
    }
}
// Writes every attribute readGroupedBlocks reads, with float fields written as double. When
// withSteps is false the Steps list is left out, and the reader then rebuilds it from
// startStep..endStep.
void writeGroupedBlocks (const std::vector<GroupedBlock>& blocks, juce::XmlElement& parent, bool withSteps)
{
    auto* grouped = parent.createNewChildElement ("GroupedBlocks");
    for (const auto& block : blocks)
    {
        auto* group = grouped->createNewChildElement ("Group");
        group->setAttribute ("id", block.id);
        group->setAttribute ("startStep", block.startStep);
        group->setAttribute ("endStep", block.endStep);
        group->setAttribute ("subdivisions", block.subdivisions);
        group->setAttribute ("tension", static_cast<double> (block.tension));
        group->setAttribute ("rotation", static_cast<double> (block.rotation));
        group->setAttribute ("velocity", static_cast<double> (block.velocity));
        group->setAttribute ("gate", static_cast<double> (block.gate));
        group->setAttribute ("fade", static_cast<double> (block.fade));
        group->setAttribute ("envelopeType", block.envelopeType);
        if (withSteps && ! block.stepIndices.empty())
        {
            auto* steps = group->createNewChildElement ("Steps");
            for (const int index : block.stepIndices)
                steps->createNewChildElement ("Step")->setAttribute ("index", index);
        }
    }
}

std::unique_ptr<juce::XmlElement> createPresetDocument (const GrooveTemplate& groove, PresetWriteOptions options)
{
    auto root = std::make_unique<juce::XmlElement> ("GroovePreset");
    root->setAttribute ("version", "2.0");
    root->setAttribute ("name", groove.getName());
    root->setAttribute ("category", groove.getCategory());
    root->setAttribute ("description", groove.getDescription());
    if (options.withAuthor)
        root->setAttribute ("author", "User");

    const int stepsPerBar = groove.getNumSteps();
    const int bars = groove.getNumBars();
    // Computed from the getters; where a step array is shorter, each Step falls back to timing 0,
    // velocity 0.8 and duration 0.5.
    const int total = stepsPerBar * bars;
    const auto velocities = groove.getStepVelocities();
    const auto timings = groove.getStepTimings();
    const auto durations = groove.getStepDurations();

    auto* timing = root->createNewChildElement ("Timing");
    timing->setAttribute ("numSteps", stepsPerBar);
    timing->setAttribute ("numBars", bars);
    timing->setAttribute ("totalSteps", total);
    // Older readers ignore it; without it a triplet groove would come back on the sixteenth grid.
    timing->setAttribute ("timingDivision", static_cast<int> (groove.getTimingDivision()));
    for (int i = 0; i < total; ++i)
    {
        const auto index = static_cast<size_t> (i);
        auto* step = timing->createNewChildElement ("Step");
        step->setAttribute ("index", i);
        step->setAttribute ("timing", static_cast<double> (index < timings.size() ? timings[index] : 0.0f));
        step->setAttribute ("velocity", static_cast<double> (index < velocities.size() ? velocities[index] : 0.8f));
        step->setAttribute ("duration", static_cast<double> (index < durations.size() ? durations[index] : 0.5f));
    }

    // The knobs and the groove underneath them; readers that do not know them play the steps above.
    if (const auto feel = groove.getSavedFeel(); feel.present)
    {
        auto* element = root->createNewChildElement ("Feel");
        element->setAttribute ("swing", static_cast<double> (feel.swing));
        element->setAttribute ("velocityDepth", static_cast<double> (feel.velocityDepth));
        element->setAttribute ("magnetism", static_cast<double> (feel.magnetism));
        // Writes only as many Base entries as both arrays hold.
        for (size_t i = 0; i < feel.baseTimings.size() && i < feel.baseVelocities.size(); ++i)
        {
            auto* step = element->createNewChildElement ("Base");
            step->setAttribute ("index", static_cast<int> (i));
            step->setAttribute ("timing", static_cast<double> (feel.baseTimings[i]));
            step->setAttribute ("velocity", static_cast<double> (feel.baseVelocities[i]));
        }
    }

    auto* parameters = root->createNewChildElement ("Parameters");
    parameters->setAttribute ("swingAmount", static_cast<double> (groove.getSwingAmount()));
    parameters->setAttribute ("velocityDepth", static_cast<double> (groove.getVelocityDepth()));
    parameters->setAttribute ("beatMagnetism", static_cast<double> (groove.getBeatMagnetism()));
    parameters->setAttribute ("activeSteps", groove.getActiveStepCount());

    const auto blocks = groove.getGroupedBlocks();
    // Groove without blocks gets no GroupedBlocks element, so on reading readGroupedBlocks is
    // never called for it.
    if (! blocks.empty())
        writeGroupedBlocks (blocks, *root, options.withBlockSteps);
    return root;
}

bool writePresetDocument (const juce::XmlElement& document, const juce::File& target)
{
    // Fails when the target is a folder or its parent cannot be made; createDirectory also
    // succeeds when the folder already exists.
    if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    // Because of the &&, the target is replaced only when the temporary file was written fully;
    // TemporaryFile removes its own file when it goes out of scope.
    const bool written = document.writeTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
    // Only a successful write notifies the preset tree.
    if (written)
        notePresetTreeChanged();
    return written;
}

void applyPresetDocument (const juce::XmlElement& document, GrooveTemplate& groove, const juce::String& listName,
                          const juce::String& folderCategory)
{
    // Reset first so every value the document lacks takes its default rather than the previous
    // groove's.
    groove.initDefaultPattern();
    groove.setName (document.getStringAttribute ("name", listName));
    groove.setCategory (document.getStringAttribute ("category", folderCategory));
    groove.setDescription (document.getStringAttribute ("description"));

    // Children are handled in document order, once per occurrence, so a second Timing element
    // would apply over the first.
    for (auto* child : document.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("Timing"))
            applyTiming (*child, groove);
        else if (tag.equalsIgnoreCase ("Parameters"))
            applyParameters (*child, groove);
        else if (tag.equalsIgnoreCase ("GroupedBlocks"))
            readGroupedBlocks (*child, groove);
        // "SampleAccurate" is read and ignored, like anything unknown.
    }
    // Once the grid is known, wherever the element stands.
    if (const auto* feel = document.getChildByName ("Feel"))
        applyFeel (*feel, groove);
}

juce::String sanitisedPresetName (const juce::String& name)
{
    juce::String safe;
    for (const auto c : name)
        safe << (juce::String (" /\\:*?\"<>|").containsChar (c) || c < 32 ? juce::juce_wchar ('_') : c);

    // "." and ".." would name the folder itself or its parent.
    if (safe.isEmpty() || safe.containsOnly ("."))
        safe = "_" + safe;
    return safe;
}

bool presetNameFits (const juce::String& name)
{
    // The character limit checks the raw name and the byte limit checks the sanitised one that
    // reaches disk: 100 three-byte characters (300 bytes) fail the byte check.
    return name.length() <= maxPresetNameCharacters
           && sanitisedPresetName (name).getNumBytesAsUTF8() <= static_cast<size_t> (maxPresetNameBytes);
}
} // namespace Pulsekin
