// pulsekin-groove: Pulsekin's grooves from the command line, in batches, applied to any MIDI file.

#include "CliSupport.h"
#include "Commands.h"

#include <CLI/CLI.hpp>
#include <juce_events/juce_events.h>

// Parses exactly one subcommand with CLI11 and hands its options struct to the matching run
// function. Each struct is filled in place by the parser, so any option left off keeps the
// struct's own default value.
int main (int argc, char** argv)
{
    // JUCE's GUI-level initialisation is held for the whole of main, so every command runs with
    // the JUCE runtime already set up.
    const juce::ScopedJuceInitialiser_GUI juce;

    CLI::App app { "Pulsekin's grooves from the command line: list the library, extract grooves from MIDI and audio "
                   "files, apply a groove to MIDI files, render a groove as MIDI.",
                   "pulsekin-groove" };
    // Requiring exactly one subcommand means a successful parse always leaves one of the four set,
    // which the dispatch at the end relies on.
    app.require_subcommand (1);
    // CLI11 prints the program name and PULSEKIN_VERSION for --version and ends the parse.
    app.set_version_flag ("--version", std::string ("pulsekin-groove ") + PULSEKIN_VERSION);

    GrooveCli::ListOptions list;
    auto* listCommand = app.add_subcommand ("list", "List the grooves as the plug-in sees them: built-ins, factory grooves and your presets.");
    // Left empty, the category means no filter in runList.
    listCommand->add_option ("--category", list.category, "Only this category");
    listCommand->add_flag ("--json", list.json, "JSON instead of a table");

    GrooveCli::ExtractOptions extract;
    auto* extractCommand = app.add_subcommand ("extract", "Extract a groove from every MIDI and audio file given or found (recursively) "
                                                          "in the folders given, and save each as a preset.");
    extractCommand->add_option ("inputs", extract.inputs, "MIDI (.mid, .midi) or audio (.wav, .aiff, .flac, .ogg) files or folders")->required();
    // CLI::Range rejects out-of-bounds values at parse time, so --bpm 10 fails here before
    // runExtract is ever called.
    extractCommand->add_option ("--bpm", extract.bpm, "Tempo of the recordings (default 120)")->check (CLI::Range (20.0, 999.0));
    extractCommand->add_option ("--category", extract.category, "Preset category (default Imported)");
    extractCommand->add_option ("--out", extract.outDir, "Save the presets in this folder instead of your preset tree");
    extractCommand->add_flag ("--dry-run", extract.dryRun, "Extract and report, save nothing");
    extractCommand->add_flag ("--json", extract.json, "JSON instead of a table");

    GrooveCli::ApplyOptions apply;
    auto* applyCommand = app.add_subcommand ("apply", "Groove-quantise MIDI files: each note moves toward the groove's grid by "
                                                      "--quantize, then toward the groove's timing and velocity by --timing and --velocity.");
    applyCommand->add_option ("--groove", apply.groove, "Groove name (see list)")->required();
    applyCommand->add_option ("--timing", apply.timing, "Percent toward the groove's timing (default 100)")->check (CLI::Range (0.0, 100.0));
    applyCommand->add_option ("--velocity", apply.velocity, "Percent toward the groove's velocity (default 100)")->check (CLI::Range (0.0, 100.0));
    applyCommand->add_option ("--quantize", apply.quantize, "Percent toward the grid first (default 100)")->check (CLI::Range (0.0, 100.0));
    // The ranges on --timing, --velocity and --quantize are percentages, from 0 to 100.
    applyCommand->add_option ("--bpm", apply.bpm, "Tempo written into files that carry none")->check (CLI::Range (20.0, 999.0));
    applyCommand->add_option ("inputs", apply.inputs, "MIDI files")->required();
    // The parser accepts -o, --out-dir and --in-place in any combination; choosing between them is
    // left to runApply.
    applyCommand->add_option ("-o,--output", apply.output, "Output file (one input)");
    applyCommand->add_option ("--out-dir", apply.outDir, "Output folder (any number of inputs)");
    applyCommand->add_flag ("--in-place", apply.inPlace, "Overwrite the inputs");

    GrooveCli::RenderOptions render;
    auto* renderCommand = app.add_subcommand ("render", "Write a library groove as a standard MIDI file, exactly as the plug-in exports it.");
    renderCommand->add_option ("name", render.groove, "Groove name (see list)")->required();
    renderCommand->add_option ("--bpm", render.bpm, "Tempo (default 120)")->check (CLI::Range (20.0, 999.0));
    // The bars, note and channel checks use integer bounds; the channel is counted from 1, not 0.
    renderCommand->add_option ("--bars", render.bars, "Bars (default: the groove's own length)")->check (CLI::Range (1, 256));
    renderCommand->add_option ("--note", render.note, "Note number of the groove's note (default 36)")->check (CLI::Range (0, 127));
    renderCommand->add_option ("--channel", render.channel, "MIDI channel (default 1)")->check (CLI::Range (1, 16));
    renderCommand->add_option ("-o,--output", render.output, "Output file")->required();

    // On a parse error, --help or --version, CLI11_PARSE returns from main with CLI11's exit code,
    // so the dispatch below runs only after a successful parse.
    CLI11_PARSE (app, argc, argv);

    // A subcommand pointer tests true only when that subcommand was given on the command line.
    if (*listCommand)
        return GrooveCli::runList (list);
    if (*extractCommand)
        return GrooveCli::runExtract (extract);
    if (*applyCommand)
        return GrooveCli::runApply (apply);
    // Only render is left at this point, because exactly one subcommand must have been used.
    return GrooveCli::runRender (render);
}
