// pulsekin-groove render writes exactly what the plug-in exports for the same groove.

#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

TEST (GrooveCliRender, IsByteForByteThePlugInsExport)
{
    const auto folder = makeTestFolder ("cli-render");
    // A fresh processor for each groove, so nothing from one name carries over to the next.
    for (const juce::String name : { "Swing67", "Straight", "12BitClassic55" })
    {
        TactwrightAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        ASSERT_TRUE (processor.loadTemplate (name)) << name;
        const auto exported = folder.getChildFile (name + "-export.mid");
        ASSERT_TRUE (processor.exportMidiToFile (exported));

        const auto rendered = folder.getChildFile (name + "-render.mid");
        juce::ChildProcess cli;
        ASSERT_TRUE (cli.start (juce::StringArray { PULSEKIN_GROOVE_CLI, "render", name, "-o", rendered.getFullPathName() }));
        // The output is read to the end, so the process has finished before its exit code is
        // checked.
        cli.readAllProcessOutput();
        EXPECT_EQ (cli.getExitCode(), 0u) << name;

        juce::MemoryBlock a, b;
        ASSERT_TRUE (exported.loadFileAsData (a));
        ASSERT_TRUE (rendered.loadFileAsData (b));
        // The two files must match byte for byte. On failure the message shows both sizes.
        EXPECT_TRUE (a == b) << name << ": " << a.getSize() << " vs " << b.getSize() << " bytes";
    }
}
