// pulsekin-groove apply: groove-quantise existing MIDI files.

#include "CliSupport.h"
#include "Commands.h"

#include "groove/GrooveQuantize.h"
#include "groove/MidiFileReading.h"
#include "groove/StandardMidiEvents.h"
#include "processor/TactwrightAudioProcessor.h"

namespace GrooveCli
{
namespace
{
// True when any track holds a tempo meta event.
bool hasTempo (const juce::MidiFile& file)
{
    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    return tempos.getNumEvents() > 0;
}

// Reads the big-endian format field at header bytes 8 and 9, after "MThd" and the 4-byte length.
// An unreadable file, or one shorter than 10 bytes, reports format 1.
int midiFileFormat (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MemoryBlock header;
    if (! stream.openedOk() || stream.readIntoMemoryBlock (header, 10) < 10)
        return 1;
    const auto* bytes = static_cast<const juce::uint8*> (header.getData());
    return bytes[8] << 8 | bytes[9];
}
} // namespace

int runApply (const ApplyOptions& options)
{
    // Needs exactly one destination, -o or --out-dir, unless --in-place is given, in which case
    // the other two are not checked and the input is the target. Usage errors return 2.
    if (options.output.empty() == options.outDir.empty() && ! options.inPlace)
    {
        printError ("give either -o OUT.mid (one input) or --out-dir DIR, or --in-place");
        return 2;
    }
    if (! options.output.empty() && options.inputs.size() != 1)
    {
        printError ("-o takes one input file; use --out-dir for several");
        return 2;
    }

    // A processor with no MIDI ports, used here only for its template library; the groove loads at
    // 48 kHz.
    const auto processor = createProcessor();
    const juce::String name (juce::CharPointer_UTF8 (options.groove.c_str()));
    GrooveTemplate groove;
    if (! processor->getTemplateLibrary().loadTemplate (name, groove, 48000.0))
    {
        printError ("unknown groove '" + name + "' (see: pulsekin-groove list)");
        return 2;
    }
    // Percentages become fractions, so --timing 50 gives 0.5.
    const Pulsekin::GrooveAmounts amounts { options.quantize / 100.0, options.timing / 100.0, options.velocity / 100.0 };

    int failures = 0;
    Progress progress ((int) options.inputs.size());
    for (const auto& argument : options.inputs)
    {
        const auto input = fileFromArgument (argument);
        // The target is the input itself with --in-place, else the -o file, else the input's file
        // name under --out-dir.
        const auto target = options.inPlace ? input
                            : ! options.output.empty() ? fileFromArgument (options.output)
                                                       : fileFromArgument (options.outDir).getChildFile (input.getFileName());
        progress.advance (input.getFileName());

        // Catches -o or --out-dir that resolves back to the input; the file counts as a failure
        // and the other inputs still run.
        if (target == input && ! options.inPlace)
        {
            printError (input.getFullPathName() + ": the output would overwrite the input (use --in-place to allow it)");
            ++failures;
            continue;
        }

        juce::MidiFile source;
        if (const auto problem = Pulsekin::readGrooveMidiFile (input, source); problem.isNotEmpty())
        {
            printError (input.getFullPathName() + ": " + problem);
            ++failures;
            continue;
        }

        // A null result means the file is not timed in ticks.
        auto grooved = Pulsekin::applyGrooveToMidiFile (source, groove, amounts);
        if (grooved == nullptr)
        {
            printError (input.getFullPathName() + ": not timed in ticks (SMPTE timing is not supported)");
            ++failures;
            continue;
        }
        // A tempo is added only when --bpm was given and the source has none. It is 60000000 / bpm
        // microseconds per quarter note, so 120 BPM writes 500000 at tick 0 of the first track.
        if (options.bpm > 0.0 && ! hasTempo (source) && grooved->getNumTracks() > 0)
        {
            juce::MidiMessageSequence first (*grooved->getTrack (0));
            first.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / options.bpm)), 0.0);
            first.sort();
            // Rebuilt as a new file with the same ticks per quarter note: the first track gains
            // the tempo event and the other tracks are copied in order.
            juce::MidiFile withTempo;
            withTempo.setTicksPerQuarterNote (grooved->getTimeFormat());
            withTempo.addTrack (first);
            for (int t = 1; t < grooved->getNumTracks(); ++t)
                withTempo.addTrack (*grooved->getTrack (t));
            *grooved = withTempo;
        }

        target.getParentDirectory().createDirectory();
        // Writes using the input's own header format limited to 0 or 1, so a format-2 input is
        // written as format 1.
        if (! Pulsekin::writeMidiFileAtomically (*grooved, target, juce::jlimit (0, 1, midiFileFormat (input))))
        {
            printError (target.getFullPathName() + ": could not be written");
            ++failures;
        }
    }
    progress.finish();
    printLine (juce::String ((int) options.inputs.size() - failures) + " of " + juce::String ((int) options.inputs.size())
               + " files grooved with '" + name + "'");
    // Returns 1 if any file failed, but every input is still attempted.
    return failures > 0 ? 1 : 0;
}
} // namespace GrooveCli
