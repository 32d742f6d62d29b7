/*
 * Covers the processor's fixed identity and its life from construction through prepareToPlay to
 * releaseResources. The tests check the MIDI-effect flags, the ordered parameter list, the stereo
 * buses and which layouts are accepted, and the default groove a fresh instance plays. They also
 * check the fallback that loads Straight when no template name is set, the one-second wait before
 * state can be saved, plugin-scale snapping, the sample-rate fallback and the editor's size.
 */
#include "processor/TactwrightAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorLifecycle, IdentityBusesAndParameters)
{
    TactwrightAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Pulsekin");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_TRUE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    juce::StringArray names;
    for (auto* parameter : processor.getParameters())
    {
        // Names are read with a 64-character limit, and every parameter must be automatable.
        names.add (parameter->getName (64));
        EXPECT_TRUE (parameter->isAutomatable());
    }
    // Appended in this order: hosts that address parameters by index keep their automation.
    EXPECT_EQ (names, (juce::StringArray { "Mode", "Quantize", "Timing", "Velocity", "Swing", "Velocity Depth", "Magnetism" }));
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorLifecycle, BusLayoutsMustMatch)
{
    TactwrightAudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    // Layouts are accepted only when input and output carry the same channel set: mono with mono
    // and stereo with stereo pass, and mixed pairs fail.
    const Case cases[] = { { mono, stereo, false }, { stereo, stereo, true }, { mono, mono, true }, { stereo, mono, false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (ProcessorLifecycle, FreshInstanceKeepsTheEngineDefaultGroove)
{
    TactwrightAudioProcessor processor;
    EXPECT_EQ (processor.getCurrentTemplateName(), "Default");
    // Paradigm 3 goes with the 16-step grid checked after prepareToPlay; 16 steps over 4 bars
    // gives the 64 active steps.
    EXPECT_EQ (processor.getTimingParadigm(), 3);
    EXPECT_FALSE (processor.isStateRestored());
    // Construction alone sets neither flag; readiness to save only follows prepareToPlay, as a
    // later test shows.
    EXPECT_FALSE (processor.isReadyToSaveState());
    EXPECT_FALSE (processor.isMidiOutputEnabled());

    processor.prepareToPlay (44100.0, 256);
    auto* groove = processor.getCurrentGroove();
    ASSERT_NE (groove, nullptr);
    EXPECT_EQ (groove->getNumSteps(), 16);
    EXPECT_EQ (groove->getNumBars(), 4);
    EXPECT_EQ (processor.getLiveGrooveEditor()->getActiveStepCount(), 64);
    EXPECT_EQ (processor.getCurrentTemplateName(), "Default");
    EXPECT_EQ (processor.getLiveGrooveEditor()->getSampleRate(), 44100.0);
    EXPECT_EQ (processor.getLiveGrooveEditor()->getBlockSize(), 256);
    EXPECT_TRUE (processor.getTemplateLibrary().hasTemplate ("Swing67"));
}

TEST (ProcessorLifecycle, PrepareWithoutTemplateNameLoadsStraight)
{
    TactwrightAudioProcessor processor;
    processor.getLiveGrooveEditor()->editStepWithUndo (1, 0.1f, 0.2f);
    processor.getLiveGrooveEditor()->commitEdit();
    // Clearing the template name makes prepareToPlay fall back to Straight, which replaces the
    // committed edit to step 1 and clears the custom flag; 0.8 is Straight's plain velocity.
    processor.setCurrentTemplateNameForTesting ({});
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getCurrentTemplateName(), "Straight");
    EXPECT_FLOAT_EQ (processor.getLiveGrooveEditor()->getStepVelocity (1), 0.8f);
    EXPECT_FALSE (processor.getHasCustomGroove());
}

TEST (ProcessorLifecycle, BecomesReadyToSaveOneSecondAfterPrepare)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Until the save delay has passed, getStateInformation writes nothing, so a host saving this
    // early stores an empty block.
    EXPECT_EQ (state.getSize(), 0u);
    EXPECT_FALSE (processor.isReadyToSaveState());

    // Running the message loop for 1.3 seconds leaves a margin over the one-second delay.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1300);
    EXPECT_TRUE (processor.isReadyToSaveState());
}

TEST (ProcessorLifecycle, PluginScaleSnapsToTheThreeSizes)
{
    TactwrightAudioProcessor processor;
    struct Case { float requested, stored; };
    // Requests snap to 0.5, 0.75 or 1.0: a value on a midpoint such as 0.625 or 0.875 snaps down,
    // and values outside the range go to the nearest end.
    const Case cases[] = { { 0.625f, 0.5f }, { 0.2f, 0.5f }, { 0.7f, 0.75f }, { 0.875f, 0.75f }, { 0.9f, 1.0f }, { 2.0f, 1.0f } };
    for (const auto& c : cases)
    {
        processor.setPluginScale (c.requested);
        EXPECT_FLOAT_EQ (processor.getPluginScale(), c.stored) << c.requested;
    }
}

TEST (ProcessorLifecycle, SampleRateFallbackChain)
{
    TactwrightAudioProcessor processor;
    EXPECT_EQ (processor.getSampleRateWithFallback(), 48000.0);
    processor.prepareToPlay (96000.0, 128);
    EXPECT_EQ (processor.getSampleRateWithFallback(), 96000.0);
    // A zero rate from prepareToPlay is not taken as the new rate.
    processor.prepareToPlay (0.0, 128);
    EXPECT_EQ (processor.getSampleRateWithFallback(), 48000.0); // the last processBlock's rate
    processor.releaseResources();
    // MIDI output is still off after releaseResources.
    EXPECT_FALSE (processor.isMidiOutputEnabled());
}

TEST (ProcessorLifecycle, EditorOpensAtItsNativeSize)
{
    TactwrightAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1200);
    EXPECT_EQ (editor->getHeight(), 700);
}
