// Writes exported MIDI files for the independent-reader check (check_export_with_mido.py).

#include "processor/TactwrightAudioProcessor.h"

#include "support/ScratchPresets.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    struct RemoveAtExit { juce::File folder; ~RemoveAtExit() { folder.deleteRecursively(); } } presets { useScratchPresetFolder() };
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    {
        TactwrightAudioProcessor processor;
        if (! processor.exportMidiToFile (folder.getChildFile ("default.mid")))
            return 1;
    }

    {
        // Sixteenth triplets (24 steps per bar), one accent, and a six-note block over steps 8..11.
        TactwrightAudioProcessor processor;
        processor.setTimingParadigm (8);
        processor.editStep (5, 1.0f, processor.getLiveGrooveEditor()->getStepTiming (5));

        auto* engine = processor.getLiveGrooveEditor();
        GroupedBlock block;
        block.startStep = 8;
        block.endStep = 11;
        block.subdivisions = 6;
        block.velocity = 0.5f;
        block.id = 1000;
        engine->getStagingGroove()->addGroupedBlock (block);
        engine->commitEdit();

        if (! processor.exportMidiToFile (folder.getChildFile ("triplets_block.mid")))
            return 1;
    }

    {
        // One bar exported (16 active steps) while blocks reach past it: one over steps 14..17
        // with eight subdivisions, one wholly beyond the bar over steps 20..23.
        TactwrightAudioProcessor processor;
        processor.setActiveSteps (16);
        auto* engine = processor.getLiveGrooveEditor();
        for (const auto& steps : { std::vector<int> { 14, 15, 16, 17 }, std::vector<int> { 20, 21, 22, 23 } })
        {
            const int id = engine->createGroupedBlock (steps);
            if (id < 0)
                return 1;
            engine->updateGroupedBlock (id, 8, 0.0f, 0.0f, 100.0f, 0.0f, 0);
        }

        if (! processor.exportMidiToFile (folder.getChildFile ("blocks_beyond_the_bar.mid")))
            return 1;
    }
    return 0;
}
