// pulsekin-groove render: a library groove as the plug-in exports it.

#include "CliSupport.h"
#include "Commands.h"

#include "groove/StandardMidiEvents.h"
#include "processor/TactwrightAudioProcessor.h"

namespace GrooveCli
{
// Loads the named groove into a fresh processor, asks it for a MIDI file, and writes that file
// atomically. Exit 2 means the groove is unknown or would not load; exit 1 means there were no
// notes or the write failed.
int runRender (const RenderOptions& options)
{
    const auto processor = createProcessor();
    const juce::String name (juce::CharPointer_UTF8 (options.groove.c_str()));
    // hasTemplate is checked first, so loadTemplate is only called for names the library knows.
    if (! processor->getTemplateLibrary().hasTemplate (name) || ! processor->loadTemplate (name))
    {
        printError ("unknown groove '" + name + "' (see: pulsekin-groove list)");
        return 2;
    }

    const auto midi = processor->createMidiFile (options.bpm, options.bars, options.note, options.channel);
    const auto target = fileFromArgument (options.output);
    // The null check follows createMidiFile, whose null result is reported as the groove having no
    // notes.
    if (midi == nullptr)
    {
        printError ("'" + name + "' has no notes to render");
        return 1;
    }

    // The parent folder is created first so -o can name a file inside a folder that does not exist
    // yet.
    target.getParentDirectory().createDirectory();
    if (! Pulsekin::writeMidiFileAtomically (*midi, target))
    {
        printError (target.getFullPathName() + ": could not be written");
        return 1;
    }
    printLine ("Rendered '" + name + "' to " + target.getFullPathName());
    return 0;
}
} // namespace GrooveCli
