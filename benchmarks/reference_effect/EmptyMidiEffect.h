#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The yardstick for Pulsekin's own cost: a JUCE MIDI effect that does nothing, with the same buses,
// MIDI settings, host parameters (a choice and six amounts) and program list (71 programs) as
// Pulsekin, so the wrapper's work per parameter counts on both sides, measured in the same run.
// With "Mode" at "B" it reads the host's position every block, as any effect that follows the
// transport must (the wrapper builds that position on request): the least a groove player pays.
class EmptyMidiEffect : public juce::AudioProcessor
{
public:
    EmptyMidiEffect()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (mode = new juce::AudioParameterChoice ({ "mode", 1 }, "Mode", { "A", "B" }, 0));
        for (const char* name : { "First", "Second", "Third", "Fourth", "Fifth", "Sixth" })
            addParameter (new juce::AudioParameterFloat ({ juce::String (name).toLowerCase(), 1 }, name, 0.0f, 100.0f, 100.0f));
    }

    const juce::String getName() const override { return "Empty"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        if (mode->getIndex() == 0)
            return;
        if (auto* playHead = getPlayHead())
            if (const auto position = playHead->getPosition())
            {
                playing = position->getIsPlaying();
                beats = position->getPpqPosition().orFallback (0.0);
                tempo = position->getBpm().orFallback (120.0);
            }
    }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 71; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override { return "Program " + juce::String (index + 1); }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::AudioParameterChoice* mode = nullptr;
    // Kept so the reading is not optimised away.
    bool playing = false;
    double beats = 0.0, tempo = 120.0;
};
