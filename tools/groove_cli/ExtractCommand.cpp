// pulsekin-groove extract: grooves from MIDI files and audio loops, saved as presets.

#include "CliSupport.h"
#include "Commands.h"

#include "groove/MidiFileReading.h"
#include "groove/TimingDivision.h"
#include "library/AudioGrooveExtraction.h"
#include "library/MidiGrooveExtraction.h"
#include "library/PresetFile.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cmath>

namespace GrooveCli
{
namespace
{
// Semicolon-separated extension lists, in the form hasFileExtension accepts.
const juce::String midiExtensions = ".mid;.midi";
const juce::String audioExtensions = ".wav;.aiff;.aif;.flac;.ogg";

// One report row per input. collectInputs fills it for skipped or missing paths, and extractOne
// fills it for every file it processes.
struct Outcome
{
    juce::File file;
    juce::String groove, division, result;
    int stepsFound = 0;
    double confidence = 0.0;
    bool ok = false;
    bool skipped = false; // found in a folder but not a MIDI or audio file: reported, not a failure
};

// Every file given, and every MIDI or audio file found under a folder given, in a stable order.
juce::Array<juce::File> collectInputs (const std::vector<std::string>& arguments, std::vector<Outcome>& missing)
{
    // Folders are searched recursively and sorted, so the order is the same on every run; names
    // starting with a dot are passed over without a row.
    juce::Array<juce::File> files;
    for (const auto& argument : arguments)
    {
        const auto path = fileFromArgument (argument);
        if (path.isDirectory())
        {
            auto found = path.findChildFiles (juce::File::findFiles, true, "*");
            found.sort();
            for (const auto& file : found)
            {
                if (file.getFileName().startsWithChar ('.'))
                    continue;
                // Other files found in a folder become skipped rows, which do not make the run
                // fail.
                if (file.hasFileExtension (midiExtensions + ";" + audioExtensions))
                    files.add (file);
                else
                    missing.push_back ({ file, {}, {}, "skipped: not a MIDI or audio file", 0, 0.0, false, true });
            }
        }
        else if (path.existsAsFile())
        {
            // A file named directly is taken whatever its extension; extractOne reports it as
            // failed if it is neither MIDI nor audio.
            files.add (path);
        }
        else
        {
            // Missing paths are failures, with both ok and skipped false.
            missing.push_back ({ path, {}, {}, "failed: no such file or folder" });
        }
    }
    return files;
}

// The share of found steps whose onset sits clearly on one grid step (|offset| under 0.4 of a
// step): near half a step the onset could belong to either neighbour.
double confidenceOf (const GrooveTemplate& groove, int& stepsFound)
{
    // Steps with velocity of 0.01 or less count as empty and are left out of both counts.
    int clear = 0;
    stepsFound = 0;
    for (int step = 0; step < groove.getTotalSteps(); ++step)
    {
        if (groove.getStepVelocity (step) <= 0.01f)
            continue;
        ++stepsFound;
        // For example, 8 found steps with 6 of them under 0.4 gives a confidence of 75.0.
        clear += std::abs (groove.getStepTiming (step)) < 0.4f ? 1 : 0;
    }
    // With no found steps the confidence is 0 rather than a division by zero.
    return stepsFound > 0 ? 100.0 * clear / stepsFound : 0.0;
}

Outcome extractOne (const juce::File& file, const ExtractOptions& options, TactwrightAudioProcessor& processor, const juce::File& outDir)
{
    Outcome outcome;
    outcome.file = file;
    // The preset takes the file name without its extension.
    outcome.groove = file.getFileNameWithoutExtension();
    GrooveTemplate groove;
    groove.setName (outcome.groove);
    const juce::String category (juce::CharPointer_UTF8 (options.category.c_str()));
    groove.setCategory (category);

    bool extracted = false;
    juce::String problem;
    if (file.hasFileExtension (midiExtensions))
    {
        juce::MidiFile midi;
        problem = Pulsekin::readGrooveMidiFile (file, midi);
        if (problem.isEmpty())
        {
            // MIDI is extracted at 48 kHz and the given BPM, but only when the file read cleanly;
            // otherwise the read problem is reported as it is.
            extracted = extractTimingFromMidi (midi, groove, 48000.0, options.bpm);
            problem = extracted ? juce::String() : "no notes on a tick grid";
        }
    }
    else if (file.hasFileExtension (audioExtensions))
    {
        extracted = Pulsekin::extractGrooveFromAudio (file.getFullPathName(), groove, 48000.0, options.bpm);
        problem = extracted ? juce::String() : "no clear rhythmic onsets (damaged, silent or not audio)";
    }
    else
    {
        problem = "not a MIDI or audio file";
    }

    if (! extracted)
    {
        outcome.result = "failed: " + problem;
        return outcome;
    }

    outcome.division = Pulsekin::displayNameFor (groove.getTimingDivision());
    outcome.confidence = confidenceOf (groove, outcome.stepsFound);

    // With --out-dir the preset goes there as a sanitised name plus .groove; otherwise the
    // processor picks the path in its preset tree from the category.
    const auto target = outDir != juce::File() ? outDir.getChildFile (Pulsekin::sanitisedPresetName (outcome.groove) + ".groove")
                                               : processor.presetFileFor (outcome.groove, category);
    // A dry run reports the path and counts as success without writing anything.
    if (options.dryRun)
    {
        outcome.ok = true;
        outcome.result = "would save " + target.getFullPathName();
        return outcome;
    }

    bool saved = false;
    if (outDir != juce::File())
        saved = outDir.createDirectory() && Pulsekin::writePresetDocument (*Pulsekin::createPresetDocument (groove, { true, false }), target);
    else
        saved = processor.saveGrooveToPersistentStorage (outcome.groove, category, groove);
    outcome.ok = saved;
    outcome.result = saved ? "saved " + target.getFullPathName() : "failed: could not write " + target.getFullPathName();
    return outcome;
}
} // namespace

int runExtract (const ExtractOptions& options)
{
    std::vector<Outcome> outcomes;
    const auto files = collectInputs (options.inputs, outcomes);
    const auto processor = createProcessor();
    const auto outDir = options.outDir.empty() ? juce::File() : fileFromArgument (options.outDir);

    // The total counts only the files to extract; the skipped and missing rows are already in
    // outcomes and come first in the report.
    Progress progress (files.size());
    for (const auto& file : files)
    {
        outcomes.push_back (extractOne (file, options, *processor, outDir));
        progress.advance (file.getFileName());
    }
    progress.finish();

    bool anyFailed = false;
    juce::Array<juce::var> entries;
    std::vector<juce::StringArray> rows;
    for (const auto& outcome : outcomes)
    {
        // Skipped rows never set anyFailed; only rows that are neither ok nor skipped do.
        anyFailed |= ! outcome.ok && ! outcome.skipped;
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("file", outcome.file.getFullPathName());
        entry->setProperty ("groove", outcome.groove);
        entry->setProperty ("stepsFound", outcome.stepsFound);
        entry->setProperty ("division", outcome.division);
        // Rounded to one decimal place in the JSON, so 66.666 becomes 66.7.
        entry->setProperty ("confidence", std::round (outcome.confidence * 10.0) / 10.0);
        entry->setProperty ("ok", outcome.ok);
        entry->setProperty ("skipped", outcome.skipped);
        entry->setProperty ("result", outcome.result);
        // The var takes over the reference-counted DynamicObject.
        entries.add (juce::var (entry));
        rows.push_back ({ outcome.file.getFileName(), outcome.groove, juce::String (outcome.stepsFound), outcome.division,
                          outcome.ok ? juce::String (outcome.confidence, 1) + "%" : juce::String ("-"), outcome.result });
    }

    if (options.json)
        printLine (juce::JSON::toString (juce::var (entries), false));
    else
        std::fputs (formatTable ({ "FILE", "GROOVE", "STEPS", "DIVISION", "CONFIDENCE", "RESULT" }, rows).toRawUTF8(), stdout);

    // The empty report is still printed first; finding no inputs at all returns status 1.
    if (outcomes.empty())
    {
        printError ("no MIDI or audio files found");
        return 1;
    }
    return anyFailed ? 1 : 0;
}
} // namespace GrooveCli
