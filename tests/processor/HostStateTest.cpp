/*
 * Tests the processor's host state block. Saving gives nothing until the instance is ready, and
 * then writes a fixed sequence of XML attributes. A saved custom groove must restore to the same
 * steps, settings, grouped block and played notes. The tests also cover restoring odd dimensions,
 * a state with no groove, and legacy or unreadable blocks, and check that damaged or hostile
 * blocks still leave a groove that plays. The helpers wrap getStateInformation and
 * setStateInformation, build XML states with the customGrooveState fixture, and render notes
 * through a scripted play head. expectPlayableGroove holds the rules every restored groove must
 * meet.
 */
#include "processor/TactwrightAudioProcessor.h"
#include "groove/ExactComparison.h"

#include "support/MidiCapture.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The instance reports itself ready to save only after the message loop has run, here for 1200 ms.
void becomeReady (TactwrightAudioProcessor& processor)
{
    processor.prepareToPlay (48000.0, 512);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);
    ASSERT_TRUE (processor.isReadyToSaveState());
}

juce::MemoryBlock saved (TactwrightAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml) { return stateBlockOf (xml); }

void restore (TactwrightAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Accents on the beats, late offbeats, under the name "My Groove".
juce::XmlElement customState (int stepsPerBar, int bars, int totalSteps)
{
    auto xml = customGrooveState (stepsPerBar, bars, totalSteps, 64, [] (int step)
    {
        // Every fourth step gets velocity 1.0 and the others 0.4. Odd steps get a timing offset of
        // 0.25.
        return std::pair (step % 4 == 0 ? 1.0 : 0.4, step % 2 == 1 ? 0.25 : 0.0);
    });
    xml.setAttribute ("currentTemplate", "My Groove");
    return xml;
}

// Every note of four bars (800 blocks of 480) at 120 BPM, 48 kHz, as (absolute sample, velocity).
std::vector<std::pair<int, int>> playFourBars (TactwrightAudioProcessor& processor, int blocks = 800)
{
    // Blocks of 480 samples at 48 kHz move the head 480 / 24000 = 0.02 quarters each, so 800
    // blocks cover 16 beats, or four bars at 120 BPM.
    processor.prepareToPlay (48000.0, 480);
    ScriptedPlayHead head;
    processor.setPlayHead (&head);
    std::vector<std::pair<int, int>> notes;
    juce::AudioBuffer<float> audio (2, 480);
    for (int block = 0; block < blocks; ++block)
    {
        head.ppq = block * 480 / 24000.0;
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        for (const auto& e : noteOns (captureEvents (midi)))
            notes.emplace_back (block * 480 + e.sample, e.velocity);
    }
    processor.setPlayHead (nullptr);
    return notes;
}

// These rules must hold for every restored groove: velocities within 0-1, timings within ±0.49,
// and at least one note in 100 blocks (one second).
void expectPlayableGroove (TactwrightAudioProcessor& processor)
{
    const auto* groove = processor.getCurrentGroove();
    ASSERT_NE (groove, nullptr);
    ASSERT_TRUE (groove->isValid());
    for (int step = 0; step < groove->getTotalSteps(); ++step)
    {
        const float v = groove->getStepVelocity (step);
        const float t = groove->getStepTiming (step);
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "step " << step << " velocity " << v;
        ASSERT_TRUE (t >= -0.49f && t <= 0.49f) << "step " << step << " timing " << t; // the feel controls' limit
    }
    EXPECT_FALSE (playFourBars (processor, 100).empty());
}
} // namespace

TEST (HostState, FreshInstanceSavesNothingUntilReadyThenTheWholeDefaultGroove)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Before the instance is ready, saving gives an empty block.
    EXPECT_EQ (saved (processor).getSize(), 0u);

    becomeReady (processor);
    const auto block = saved (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    // The block has an 8-byte header, the XML text and a closing zero byte, so the length field
    // equals the size minus 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("TactwrightState"));
    EXPECT_EQ (xml->getNumChildElements(), 0) << "no grouped blocks, no child";

    // The order is fixed: 11 leading attributes, 64 velocity/timing pairs at positions 11-138, 64
    // base pairs at 139-266, then 10 trailing attributes, for 277 in all.
    const char* const head[] = { "selectedVelocityPattern", "timingParadigm", "pluginScale", "swingAmount", "velocityDepth",
                                 "beatMagnetism", "activeSteps", "stepsPerBar", "numBars", "totalSteps", "numSteps" };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (xml->getAttributeName (i), head[i]);
    for (int step = 0; step < 64; ++step)
    {
        EXPECT_EQ (xml->getAttributeName (11 + 2 * step), "stepVelocity_" + juce::String (step));
        // The float 0.8 is saved at full precision, so the exact float value survives a reload as
        // text.
        EXPECT_EQ (xml->getAttributeValue (11 + 2 * step), "0.800000011920929");
        EXPECT_EQ (xml->getAttributeName (12 + 2 * step), "stepTiming_" + juce::String (step));
        EXPECT_DOUBLE_EQ (xml->getAttributeValue (12 + 2 * step).getDoubleValue(), 0.0);
    }
    // The groove under the feel knobs, after every attribute older readers know of the steps.
    for (int step = 0; step < 64; ++step)
    {
        EXPECT_EQ (xml->getAttributeName (139 + 2 * step), "baseVelocity_" + juce::String (step));
        EXPECT_EQ (xml->getAttributeName (140 + 2 * step), "baseTiming_" + juce::String (step));
    }
    const char* const tail[] = { "hasCustomGroove", "currentTemplate", "velocityPatternDepth", "selectedGroove2", "selectedCombinationMethod",
                                 "playbackMode", "inputQuantize", "inputTiming", "inputVelocity", "currentProgram" };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (xml->getAttributeName (267 + i), tail[i]);
    EXPECT_EQ (xml->getNumAttributes(), 277);
    EXPECT_EQ (xml->getStringAttribute ("playbackMode"), "generate");
    EXPECT_EQ (xml->getStringAttribute ("activeSteps"), "64");
    EXPECT_EQ (xml->getStringAttribute ("hasCustomGroove"), "1");
    EXPECT_EQ (xml->getStringAttribute ("currentTemplate"), "Default");
}

TEST (HostState, ACustomGrooveSurvivesSaveAndRestore)
{
    TactwrightAudioProcessor original;
    becomeReady (original);
    original.loadTemplate ("ClassicSeq3");
    // The swing set here is baked into the step timings. That is why the restored live controls
    // read neutral below.
    original.editStep (5, 0.3f, -0.2f);
    original.setSwing (0.4f);
    original.setActiveSteps (40);
    original.getVelocityPatterns()->setDepth (0.6f);
    const int blockId = original.handleBlockRequest (CreateBlockMessage ({ 8, 9, 10, 11 }));
    original.updateGroupedBlockFromEditor (blockId, 6, 0.2f, 0.1f, 70.0f, 30.0f, 1);
    const auto block = saved (original);

    TactwrightAudioProcessor restored;
    restore (restored, block);
    EXPECT_TRUE (restored.isStateRestored());
    EXPECT_TRUE (restored.isReadyToSaveState());
    EXPECT_EQ (restored.getCurrentTemplateName(), "ClassicSeq3");
    EXPECT_FLOAT_EQ (restored.getVelocityPatterns()->getDepth(), 0.6f);
    EXPECT_EQ (restored.getLiveGrooveEditor()->getActiveStepCount(), 40);
    // The swung timings were saved as they played, so the live controls restart from neutral.
    EXPECT_FLOAT_EQ (restored.getLiveGrooveEditor()->getSwingAmount(), 0.0f);
    EXPECT_FLOAT_EQ (restored.getLiveGrooveEditor()->getVelocityDepth(), 1.0f);
    EXPECT_FLOAT_EQ (restored.getLiveGrooveEditor()->getBeatMagnetism(), 0.0f);

    const auto before = xmlOf (block);
    const auto after = xmlOf (saved (restored));
    ASSERT_NE (after, nullptr);
    for (int step = 0; step < 64; ++step)
    {
        // The text of each attribute must match exactly, so no step is rounded on the way through
        // a restore.
        for (const auto& key : { "stepVelocity_" + juce::String (step), "stepTiming_" + juce::String (step) })
            EXPECT_EQ (after->getStringAttribute (key), before->getStringAttribute (key)) << key;
    }
    EXPECT_EQ (after->getStringAttribute ("activeSteps"), "40");

    // The grouped block comes back whole, under its own id.
    const auto blocks = restored.getGroupedBlocks();
    ASSERT_EQ (blocks.size(), 1u);
    EXPECT_EQ (blocks[0].id, blockId);
    EXPECT_EQ (blocks[0].stepIndices, std::vector<int> ({ 8, 9, 10, 11 }));
    EXPECT_EQ (blocks[0].subdivisions, 6);
    EXPECT_FLOAT_EQ (blocks[0].tension, 0.2f);
    EXPECT_FLOAT_EQ (blocks[0].gate, 70.0f);
    EXPECT_EQ (blocks[0].envelopeType, 1);
    EXPECT_EQ (restored.getCurrentGroove()->getGroupedBlocks().size(), 1u);

    const auto originalNotes = playFourBars (original);
    EXPECT_EQ (playFourBars (restored), originalNotes);
    // 64 sixteenths of a 40-step loop, whose block (4 steps, 6 notes) comes round twice.
    EXPECT_EQ (originalNotes.size(), 64u - 8u + 12u);
}

TEST (HostState, RestorePathsOfTheFormat)
{
    {
        SCOPED_TRACE ("a mismatched 12 x 5 claiming 64 steps restores as 16 x 4");
        TactwrightAudioProcessor processor;
        // 12 x 5 = 60 does not match the claimed 64, so the restore uses 16 x 4. The pattern still
        // fits: step 8 is an accent (velocity 1.0) and step 9 is late by 0.25.
        restore (processor, blockOf (customState (12, 5, 64)));
        EXPECT_EQ (processor.getCurrentGroove()->getNumSteps(), 16);
        EXPECT_EQ (processor.getCurrentGroove()->getNumBars(), 4);
        EXPECT_FLOAT_EQ (processor.getCurrentGroove()->getStepVelocity (8), 1.0f);
        EXPECT_FLOAT_EQ (processor.getCurrentGroove()->getStepTiming (9), 0.25f);
        EXPECT_EQ (processor.getCurrentTemplateName(), "My Groove");
    }
    {
        SCOPED_TRACE ("no custom groove: nothing is loaded and the name is kept");
        TactwrightAudioProcessor processor;
        processor.editStep (2, 0.1f, 0.0f);
        juce::XmlElement xml ("TactwrightState");
        xml.setAttribute ("currentTemplate", "Straight");
        // The XML has no custom groove, so the step 2 edit made before must stay.
        restore (processor, blockOf (xml));
        EXPECT_EQ (processor.getCurrentTemplateName(), "Straight");
        EXPECT_FLOAT_EQ (processor.getCurrentGroove()->getStepVelocity (2), 0.1f);
        EXPECT_EQ (processor.getSelectedVelocityPattern(), "None");
        EXPECT_TRUE (processor.isReadyToSaveState());
    }
    {
        SCOPED_TRACE ("a legacy block changes nothing but the restored flag, and is handed back");
        TactwrightAudioProcessor processor;
        processor.setTimingParadigm (7);
        // A block in this legacy form changes only the restored flag, leaving the division and the
        // 12-step groove as they were.
        const juce::MemoryBlock legacy ("VORG", 4);
        restore (processor, legacy);
        EXPECT_TRUE (processor.isStateRestored());
        EXPECT_EQ (processor.getTimingParadigm(), 7);
        EXPECT_EQ (processor.getCurrentGroove()->getNumSteps(), 12);
        EXPECT_EQ (saved (processor), legacy);
    }
    {
        SCOPED_TRACE ("three zero bytes reset to plain sixteenths; the project stays savable");
        TactwrightAudioProcessor processor;
        processor.setTimingParadigm (7);
        processor.editStep (1, 0.2f, 0.3f);
        const juce::MemoryBlock zeros (3, true);
        // An unreadable block sets the division back to 3 and the steps to their defaults. Until
        // something is edited, saving returns the same bytes that came in.
        restore (processor, zeros);
        EXPECT_EQ (processor.getTimingParadigm(), 3);
        EXPECT_EQ (processor.getCurrentGroove()->getNumSteps(), 16);
        EXPECT_FLOAT_EQ (processor.getCurrentGroove()->getStepVelocity (1), 0.8f);
        EXPECT_FLOAT_EQ (processor.getCurrentGroove()->getStepTiming (1), 0.0f);
        EXPECT_TRUE (processor.isReadyToSaveState());
        EXPECT_EQ (saved (processor), zeros) << "untouched, the unreadable block goes back as it came";

        // After an edit, the saved state is real XML, and 0.5 is written out as "0.5".
        processor.editStep (6, 0.5f, 0.0f);
        const auto xml = xmlOf (saved (processor));
        ASSERT_NE (xml, nullptr) << "after an edit the user's work is saved";
        EXPECT_EQ (xml->getStringAttribute ("stepVelocity_6"), "0.5");
    }
}

TEST (HostState, DamagedOrHostileBlocksNeverBreakTheGroove)
{
    const auto valid = blockOf (customState (16, 4, 64));
    auto withAttribute = [] (const juce::String& key, const juce::String& value)
    {
        auto xml = customState (16, 4, 64);
        xml.setAttribute (key, value);
        return blockOf (xml);
    };

    std::vector<std::pair<const char*, juce::MemoryBlock>> blocks;
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    blocks.push_back ({ "wrong magic", wrongMagic });
    auto longLength = valid;
    // The second 32-bit word is the length field. Here it is set to claim far more text than the
    // block holds.
    static_cast<juce::uint32*> (longLength.getData())[1] = 0x7ffffff0u;
    blocks.push_back ({ "length beyond the data", longLength });
    auto topBit = valid;
    // With the top bit set, the length would be negative if read as a signed int.
    static_cast<juce::uint32*> (topBit.getData())[1] = 0x80000010u;
    blocks.push_back ({ "length with the top bit set", topBit });
    blocks.push_back ({ "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) });
    blocks.push_back ({ "not XML", juce::MemoryBlock ("VC2!\x10\0\0\0hello, not xml!!", 24) });
    blocks.push_back ({ "wrong root", blockOf (juce::XmlElement ("SomethingElse")) });
    {
        // Found by fuzzing: malformed UTF-8 in the text made the decoder read past the block.
        const char text[] = "<?xml version=\"1.0\" enc\xff\xff\xff\xffoding=\"UTF-8\"?> <TactwrightState/>";
        juce::MemoryBlock malformed;
        juce::MemoryOutputStream out (malformed, false);
        // The block is built by hand with a correct header, so the parser reaches the bad text
        // instead of stopping at the header.
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (sizeof (text) - 1));
        out.write (text, sizeof (text) - 1);
        out.flush();
        blocks.push_back ({ "malformed UTF-8", malformed });
    }
    blocks.push_back ({ "two billion steps", withAttribute ("totalSteps", "2000000000") });
    blocks.push_back ({ "negative dimensions", withAttribute ("stepsPerBar", "-5") });
    blocks.push_back ({ "huge bars", withAttribute ("numBars", "100000") });
    // 2147483647 steps per bar times 4 bars overflows an int.
    blocks.push_back ({ "int overflow of s x b", withAttribute ("stepsPerBar", "2147483647") });
    blocks.push_back ({ "NaN velocity", withAttribute ("stepVelocity_3", "nan") });
    blocks.push_back ({ "infinite timing", withAttribute ("stepTiming_3", "1e999") });
    blocks.push_back ({ "NaN swing", withAttribute ("swingAmount", "nan") });
    {
        auto swingOnly = juce::XmlElement ("TactwrightState");
        swingOnly.setAttribute ("swingAmount", 5.0);
        blocks.push_back ({ "huge swing without a groove", blockOf (swingOnly) });
    }
    blocks.push_back ({ "absurd division", withAttribute ("timingParadigm", "99999") });
    blocks.push_back ({ "absurd scale", withAttribute ("pluginScale", "1000") });
    blocks.push_back ({ "negative active steps", withAttribute ("activeSteps", "-7") });
    {
        auto xml = customState (16, 4, 64);
        auto* grouped = xml.createNewChildElement ("GroupedBlocks");
        // The damaged groups are: a negative start, an end far past 64, a huge subdivision count
        // with a NaN tension, and a valid 4-6 group that overlaps the 2-5 one.
        for (const auto* attributes : { "startStep=\"-5\" endStep=\"3\"", "startStep=\"60\" endStep=\"900\"",
                                        "startStep=\"2\" endStep=\"5\" subdivisions=\"2000000000\" tension=\"nan\"",
                                        "startStep=\"4\" endStep=\"6\"" })
        {
            auto* group = grouped->createNewChildElement ("Group");
            // The attribute text is parsed as a small element, and its pairs are copied onto the
            // real child.
            const auto parsed = juce::parseXML ("<Group " + juce::String (attributes) + "/>");
            for (int i = 0; i < parsed->getNumAttributes(); ++i)
                group->setAttribute (parsed->getAttributeName (i), parsed->getAttributeValue (i));
        }
        blocks.push_back ({ "damaged grouped blocks", blockOf (xml) });
    }

    // 200000 nested tags that are never closed test how the parser handles very deep nesting.
    const auto deep = "<TactwrightState>" + juce::String::repeatedString ("<a>", 200000);
    juce::MemoryBlock nested;
    {
        juce::MemoryOutputStream out (nested, false);
        out.writeInt (0x21324356);
        out.writeInt (deep.getNumBytesAsUTF8());
        out << deep;
    }
    blocks.push_back ({ "deeply nested elements", nested });

    // The seed is fixed, so every run builds the same 20 blocks.
    juce::Random random (5);
    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock noise (static_cast<size_t> (1 + random.nextInt (4000)));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        // Every other block gets the real header word, so the random bytes reach the length and
        // text checks.
        if (i % 2 == 0 && noise.getSize() >= 8)
            static_cast<juce::uint32*> (noise.getData())[0] = 0x21324356u;
        blocks.push_back ({ "random bytes", noise });
    }

    for (const auto& [what, block] : blocks)
    {
        SCOPED_TRACE (what);
        TactwrightAudioProcessor processor;
        restore (processor, block);
        expectPlayableGroove (processor);
        // Every block must leave the division in 1-28, the scale at one of three sizes, the swing
        // finite and the instance savable. Each grouped block must stay inside 64 steps, with
        // 1-1024 subdivisions and a finite tension.
        EXPECT_TRUE (processor.getTimingParadigm() >= 1 && processor.getTimingParadigm() <= 28);
        const float scale = processor.getPluginScale();
        EXPECT_TRUE (Pulsekin::exactlyEqual (scale, 0.5f) || Pulsekin::exactlyEqual (scale, 0.75f) || Pulsekin::exactlyEqual (scale, 1.0f));
        EXPECT_TRUE (std::isfinite (processor.getLiveGrooveEditor()->getSwingAmount()));
        EXPECT_TRUE (processor.isReadyToSaveState());
        for (const auto& b : processor.getCurrentGroove()->getGroupedBlocks())
            EXPECT_TRUE (b.startStep >= 0 && b.endStep < 64 && b.subdivisions >= 1 && b.subdivisions <= 1024 && std::isfinite (b.tension));
    }
}
