// Swing, Velocity Depth and Magnetism as host parameters: automation heard in the block the host
// sets it, with the message thread busy elsewhere (an offline export), and the engine, the window
// and the saved project following afterwards.

#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// One beat per block at 120 BPM and 48 kHz: steps 0-3 of the groove, the off-beats 1 and 3.
constexpr int beat = 24000;
constexpr int sixteenth = beat / 4;
constexpr int blocks = 8;

struct Player
{
    Player()
    {
        processor.setRateAndBufferSizeDetails (48000.0, beat);
        processor.prepareToPlay (48000.0, beat);
        processor.setPlayHead (&head);
        // A project with audible steps and a spread of velocities (0.4 to 1.0 around 0.7) for the
        // depth; restoring it also makes the instance ready to save at once, as after a host's start.
        const double velocities[] = { 1.0, 0.4, 0.55, 0.85 };
        const auto state = stateBlockOf (customGrooveState (16, 4, 64, 64, [&] (int step) { return std::pair { velocities[step % 4], 0.0 }; }));
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
    ~Player() { processor.setPlayHead (nullptr); }

    std::vector<CapturedEvent> playBlock (int index)
    {
        head.ppq = index; // one quarter per block
        juce::AudioBuffer<float> audio (2, beat);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        return noteOns (captureEvents (midi));
    }

    TactwrightAudioProcessor processor;
    ScriptedPlayHead head;
};

float automatedValue (FeelParameters::Control control, int block)
{
    const auto& range = control == FeelParameters::velocityDepth ? std::pair { 0.0f, 2.0f } : std::pair { 0.0f, 1.0f };
    return range.first + (range.second - range.first) * (float) block / (float) (blocks - 1);
}

void setOnMessageThread (TactwrightAudioProcessor& processor, FeelParameters::Control control, float value)
{
    switch (control)
    {
        case FeelParameters::swing:         processor.setSwing (value); break;
        case FeelParameters::velocityDepth: processor.setVelocityDepth (value); break;
        case FeelParameters::magnetism:     processor.setBeatMagnetism (value); break;
    }
}
} // namespace

// Each block is compared with the same block played by a second instance whose knob was turned to
// that value on the message thread: the automated audio thread plays exactly what the knob plays.
TEST (FeelAutomation, EachBlockPlaysTheValueTheHostSetForItWithoutTheMessageThread)
{
    for (const auto control : { FeelParameters::swing, FeelParameters::velocityDepth, FeelParameters::magnetism })
    {
        SCOPED_TRACE (control);
        Player automated, reference;
        auto& parameter = automated.processor.getFeelParameters().parameter (control);

        // The host's audio thread sets the parameter before each block, as a VST3 wrapper does with
        // the block's automation; the message thread waits for the whole render.
        std::vector<std::vector<CapturedEvent>> heard (blocks);
        std::thread render ([&]
        {
            for (int b = 0; b < blocks; ++b)
            {
                parameter.setValueNotifyingHost (parameter.convertTo0to1 (automatedValue (control, b)));
                heard[(size_t) b] = automated.playBlock (b);
            }
        });
        render.join();

        // Nothing reached the engine yet: what played came from the parameters alone.
        const auto engineFeel = automated.processor.getLiveGrooveEditor()->getFeel();
        EXPECT_TRUE (engineFeel.sameTimingAs (GrooveFeel {}) && engineFeel.sameVelocityAs (GrooveFeel {}));

        for (int b = 0; b < blocks; ++b)
        {
            setOnMessageThread (reference.processor, control, automatedValue (control, b));
            const auto expected = reference.playBlock (b);
            const auto& got = heard[(size_t) b];
            ASSERT_EQ (got.size(), 4u) << "block " << b;
            ASSERT_EQ (expected.size(), 4u) << "block " << b;
            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_EQ (got[i].sample, expected[i].sample) << "block " << b << " note " << i;
                EXPECT_EQ (got[i].velocity, expected[i].velocity) << "block " << b << " note " << i;
            }
        }

        // Block by block, in the direction the control moves.
        for (int b = 1; b < blocks; ++b)
        {
            const auto& before = heard[(size_t) b - 1];
            const auto& now = heard[(size_t) b];
            switch (control)
            {
                case FeelParameters::swing: // both off-beats later, by a quarter step at the maximum
                    EXPECT_GT (now[1].sample, before[1].sample);
                    EXPECT_GT (now[3].sample, before[3].sample);
                    break;
                case FeelParameters::magnetism: // step 1 later, step 3 earlier
                    EXPECT_GT (now[1].sample, before[1].sample);
                    EXPECT_LT (now[3].sample, before[3].sample);
                    break;
                case FeelParameters::velocityDepth: // the loud step louder, the soft one softer
                    EXPECT_GE (now[0].velocity, before[0].velocity);
                    EXPECT_LE (now[1].velocity, before[1].velocity);
                    break;
            }
        }
        if (control == FeelParameters::swing)
        {
            EXPECT_EQ (heard[0][1].sample, sixteenth);
            EXPECT_EQ (heard[blocks - 1][1].sample, sixteenth + sixteenth / 4);
            EXPECT_EQ (heard[blocks - 1][0].sample, 0) << "the downbeat does not swing";
        }
        if (control == FeelParameters::velocityDepth)
        {
            EXPECT_EQ (heard[0][0].velocity, heard[0][1].velocity) << "at 0 % every step plays at one level";
            EXPECT_EQ (heard[blocks - 1][0].velocity, 127);
        }

        // The message thread catches up: the engine bakes the last value, the project saves it.
        automated.processor.synchroniseFeel();
        EXPECT_FLOAT_EQ (control == FeelParameters::swing           ? automated.processor.getLiveGrooveEditor()->getSwingAmount()
                         : control == FeelParameters::velocityDepth ? automated.processor.getLiveGrooveEditor()->getVelocityDepth()
                                                                    : automated.processor.getLiveGrooveEditor()->getBeatMagnetism(),
                         automatedValue (control, blocks - 1));
        juce::MemoryBlock saved;
        automated.processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        const char* key = control == FeelParameters::swing ? "swingAmount" : control == FeelParameters::velocityDepth ? "velocityDepth" : "beatMagnetism";
        EXPECT_NEAR (xml->getDoubleAttribute (key), automatedValue (control, blocks - 1), 1.0e-6);

        // And what plays after the catch-up is what the last automated block played.
        const auto after = automated.playBlock (blocks - 1);
        ASSERT_EQ (after.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (after[i].sample, heard[blocks - 1][i].sample);
    }
}

TEST (FeelAutomation, ValueTextsAreTheKnobsPercentagesBothWays)
{
    TactwrightAudioProcessor processor;
    auto& feel = processor.getFeelParameters();
    struct Case { FeelParameters::Control control; float value; const char* text; };
    const Case cases[] = {
        { FeelParameters::swing, 0.0f, "0%" },           { FeelParameters::swing, 0.5f, "50%" },
        { FeelParameters::swing, -0.25f, "-25%" },       { FeelParameters::swing, 1.0f, "100%" },
        { FeelParameters::velocityDepth, 1.0f, "100.0%" }, { FeelParameters::velocityDepth, 0.0f, "0.0%" },
        { FeelParameters::velocityDepth, 1.5f, "150.0%" }, { FeelParameters::velocityDepth, 2.0f, "200.0%" },
        { FeelParameters::magnetism, -1.0f, "-100%" },   { FeelParameters::magnetism, 0.33f, "33%" },
    };
    for (const auto& c : cases)
    {
        // As a host sees it: through the base class.
        juce::AudioProcessorParameter& parameter = feel.parameter (c.control);
        const float normalised = feel.parameter (c.control).convertTo0to1 (c.value);
        EXPECT_EQ (parameter.getText (normalised, 16), c.text) << parameter.getName (32);
        EXPECT_NEAR (parameter.getValueForText (c.text), normalised, 1.0e-6f) << c.text;
    }
    // A typed number without the sign means the same.
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter&> (feel.parameter (FeelParameters::swing)).getValueForText ("50"), 0.75f, 1.0e-6f);
}

TEST (FeelAutomation, TheHostParametersFollowTheGrooveAndTheGrooveFollowsThem)
{
    Player player;
    auto& processor = player.processor;
    auto& swing = processor.getFeelParameters().parameter (FeelParameters::swing);
    auto& engine = *processor.getLiveGrooveEditor();

    // A host's generic view on the message thread: the engine follows at once.
    swing.setValueNotifyingHost (swing.convertTo0to1 (0.4f));
    EXPECT_FLOAT_EQ (engine.getSwingAmount(), 0.4f);

    // The knob through the processor: the parameter moves with it.
    processor.setSwing (-0.3f);
    EXPECT_FLOAT_EQ (swing.get(), -0.3f);

    // A groove saved with its feel sets the engine: the parameter follows; undo brings both back.
    GrooveTemplate saved;
    saved.initDefaultPattern();
    for (int step = 1; step < 64; step += 2)
        saved.setStepTiming (step, 0.15f); // a quarter step of swing at 60 %
    saved.setName ("With feel");
    GrooveTemplate::SavedFeel withFeel;
    withFeel.present = true;
    withFeel.swing = 0.6f;
    withFeel.baseTimings.assign (64, 0.0f);
    withFeel.baseVelocities.assign (64, 0.8f);
    saved.setSavedFeel (withFeel);
    processor.getTemplateLibrary().saveTemplate ("With feel", saved);
    ASSERT_TRUE (processor.loadTemplate ("With feel"));
    EXPECT_FLOAT_EQ (engine.getSwingAmount(), 0.6f);
    EXPECT_FLOAT_EQ (swing.get(), 0.6f);
    ASSERT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (engine.getSwingAmount(), -0.3f);
    EXPECT_FLOAT_EQ (swing.get(), -0.3f);

    // A project reopens with its feel in the parameters, unrounded.
    juce::MemoryBlock state;
    processor.setSwing (0.333f);
    processor.getStateInformation (state);
    TactwrightAudioProcessor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (reopened.getFeelParameters().parameter (FeelParameters::swing).get(), 0.333f);
    EXPECT_FLOAT_EQ (reopened.getLiveGrooveEditor()->getSwingAmount(), 0.333f);
}
