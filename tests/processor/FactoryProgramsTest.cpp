// The factory grooves as the host's programs: the list a host shows, a program chosen in the host
// or in the window, and a program change that arrives on the audio thread.

#include "components/PresetBrowserProviders.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/PlaybackCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
void prepare (TactwrightAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
}

std::vector<CapturedEvent> grooveAsLoaded (const juce::String& name)
{
    TactwrightAudioProcessor reference;
    prepare (reference);
    EXPECT_TRUE (reference.loadTemplate (name));
    return playedNoteOns (reference);
}
} // namespace

TEST (FactoryPrograms, TheHostListsTheFactoryGroovesAsTheBrowserDoes)
{
    TactwrightAudioProcessor processor;
    const TemplatePresetProvider browser (&processor, "Grooves", "");
    const juce::StringArray families { "12BitClassic", "90sSampler", "AnalogDrumBox", "ClassicSeq", "ModernSeq", "NuclearDrumMachine", "VintageSampler" };
    juce::StringArray browsed;
    for (const auto& category : browser.getCategories())
        if (families.contains (category))
            browsed.addArray (browser.getItemsInCategory (category));

    ASSERT_EQ (processor.getNumPrograms(), 71);
    juce::StringArray programs;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        programs.add (processor.getProgramName (i));
    EXPECT_EQ (programs, browsed);
    EXPECT_EQ (programs[0], "12BitClassic50");
    EXPECT_EQ (programs[70], "VintageSampler67");
    EXPECT_EQ (processor.getProgramName (71), "");
}

TEST (FactoryPrograms, ChoosingAProgramPlaysItsGrooveAndTheProjectKeepsIt)
{
    TactwrightAudioProcessor processor;
    prepare (processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200); // ready to save, as after a host's start-up
    const auto fresh = playedNoteOns (processor);
    const int program = 40;
    const auto name = processor.getProgramName (program);

    processor.setCurrentProgram (program);
    EXPECT_EQ (processor.getCurrentProgram(), program);
    EXPECT_EQ (processor.getCurrentTemplateName(), name);
    const auto heard = playedNoteOns (processor);
    EXPECT_EQ (heard, grooveAsLoaded (name));
    EXPECT_NE (heard, fresh);

    // One step of the history, as a choice in the browser is.
    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (playedNoteOns (processor), fresh);
    ASSERT_TRUE (processor.redo());

    // The project reopens on the same program (JUCE's VST3 controller then sees no change to ask
    // for, so no load replaces the user's edits).
    processor.editStep (0, 0.3f, 0.1f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    TactwrightAudioProcessor reopened;
    prepare (reopened);
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reopened.getCurrentProgram(), program);
    const auto edited = playedNoteOns (reopened);
    EXPECT_EQ (edited, playedNoteOns (processor));
}

TEST (FactoryPrograms, AGrooveChosenInTheWindowBecomesTheCurrentProgram)
{
    TactwrightAudioProcessor processor;
    prepare (processor);
    ASSERT_TRUE (processor.loadTemplate ("ModernSeq53"));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "ModernSeq53");
    ASSERT_TRUE (processor.loadTemplate ("ClassicSeq4"));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "ClassicSeq4");
    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "ModernSeq53");
    // A groove that is not a factory groove leaves the last program as it was.
    ASSERT_TRUE (processor.loadTemplate ("Swing60"));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "ModernSeq53");
}

TEST (FactoryPrograms, AProgramChangeOnTheAudioThreadIsCarriedOutByTheMessageThread)
{
    TactwrightAudioProcessor processor;
    prepare (processor);
    const auto name = processor.getProgramName (7);
    const auto before = processor.getCurrentTemplateName();

    std::thread audio ([&] { processor.setCurrentProgram (7); });
    audio.join();
    EXPECT_EQ (processor.getCurrentTemplateName(), before) << "nothing is loaded on the thread it arrived on";

    for (int wait = 0; wait < 50 && processor.getCurrentTemplateName() != name; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor.getCurrentTemplateName(), name);
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (playedNoteOns (processor), grooveAsLoaded (name));
}
