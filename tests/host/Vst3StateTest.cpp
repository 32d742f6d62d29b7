// Host state through the built VST3 bundle, as a DAW saves and reopens a project.

#include "hosting/HostedPlugin.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin()
{
    juce::String error;
    auto plugin = loadVst3Plugin (juce::File (PULSEKIN_VST3_BUNDLE_PATH), 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error.toStdString();
    return plugin;
}

bool containsText (const juce::MemoryBlock& block, const std::string& text)
{
    const std::string bytes (static_cast<const char*> (block.getData()), block.getSize());
    return bytes.find (text) != std::string::npos;
}

// A project's saved groove: accents on the beats, late offbeats, a 48-step loop.
juce::MemoryBlock projectState()
{
    auto xml = customGrooveState (16, 4, 64, 48, [] (int step)
    {
        return std::pair (step % 4 == 0 ? 1.0 : (step % 3 == 0 ? 0.0 : 0.45), step % 2 == 1 ? 0.2 : 0.0);
    });
    xml.setAttribute ("currentTemplate", "Project Groove");
    // A grouped block over steps 8-11: three subdivisions, evenly spread.
    auto* group = xml.createNewChildElement ("GroupedBlocks")->createNewChildElement ("Group");
    group->setAttribute ("id", 1000);
    group->setAttribute ("startStep", 8);
    group->setAttribute ("endStep", 11);
    group->setAttribute ("subdivisions", 3);
    group->setAttribute ("velocity", 0.5);
    return stateBlockOf (xml);
}

std::vector<std::pair<juce::int64, int>> noteOnsOverFourBars (juce::AudioPluginInstance& plugin)
{
    HostTransport transport;
    std::vector<std::pair<juce::int64, int>> notes;
    for (const auto& event : playBlocks (plugin, transport, 750, 512))
        if (event.message.isNoteOn())
            notes.emplace_back (event.sample, event.message.getVelocity());
    return notes;
}
} // namespace

TEST (Vst3State, SaveBeforeReadyWritesNoGroove)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (containsText (hostedComponentState (*plugin), "TactwrightState"));
}

TEST (Vst3State, AProjectSavedByOneInstancePlaysTheSameInAnother)
{
    auto first = loadBuiltPlugin();
    ASSERT_NE (first, nullptr);
    setHostedComponentState (*first, projectState());

    const auto saved = hostedComponentState (*first);
    ASSERT_TRUE (containsText (saved, "TactwrightState"));

    auto second = loadBuiltPlugin();
    ASSERT_NE (second, nullptr);
    setHostedComponentState (*second, saved);

    const auto firstNotes = noteOnsOverFourBars (*first);
    const auto secondNotes = noteOnsOverFourBars (*second);
    EXPECT_EQ (secondNotes, firstNotes);

    // And it is the project's groove, not the default one: step 3 is silent, step 1 is 0.2 late.
    ASSERT_GE (firstNotes.size(), 3u);
    EXPECT_EQ (firstNotes[0], std::make_pair (juce::int64 (0), 127));
    EXPECT_EQ (firstNotes[1], std::make_pair (juce::int64 (6000 + 1200), 57));
    EXPECT_EQ (firstNotes[2].first, 12000);

    // The block plays its subdivisions in place of steps 8-11 (samples 48000-71999).
    std::vector<std::pair<juce::int64, int>> inBlock;
    for (const auto& note : firstNotes)
        if (note.first >= 48000 && note.first < 72000)
            inBlock.push_back (note);
    EXPECT_EQ (inBlock, (std::vector<std::pair<juce::int64, int>> { { 48000, 63 }, { 56000, 63 }, { 64000, 63 } }));
}

namespace
{
// The state a user's session saves after making an eighth-triplet groove (12 steps per bar) live
// by one of the ways that change the division, then editing step 5 to 0.48 of a step late.
juce::MemoryBlock tripletSessionState (const std::function<void (TactwrightAudioProcessor&)>& makeTripletsLive)
{
    TactwrightAudioProcessor session;
    session.prepareToPlay (48000.0, 512);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);
    EXPECT_TRUE (session.isReadyToSaveState());

    GrooveTemplate triplets;
    triplets.setTimingDivision (Pulsekin::TimingDivision::EighthTriplets);
    session.getTemplateLibrary().saveTemplate ("Triplet Feel", triplets);
    makeTripletsLive (session);
    session.editStep (5, 0.9f, 0.48f);

    juce::MemoryBlock block;
    session.getStateInformation (block);
    return block;
}
} // namespace

TEST (Vst3State, ATripletGrooveWithFullTimingsComesBackExactlyWhenTheProjectIsReopened)
{
    const std::pair<const char*, std::function<void (TactwrightAudioProcessor&)>> routes[] = {
        { "loaded", [] (TactwrightAudioProcessor& p) { p.loadTemplate ("Triplet Feel"); } },
        { "combined", [] (TactwrightAudioProcessor& p) { p.combineGrooves ("Triplet Feel", "Straight", 1); } },
        { "resampled", [] (TactwrightAudioProcessor& p) { p.getLiveGrooveEditor()->resampleToDivision (7); } },
    };
    for (const auto& [route, makeTripletsLive] : routes)
    {
        SCOPED_TRACE (route);
        const auto saved = tripletSessionState (makeTripletsLive);

        // Reopened in one instance, saved again by it, reopened in another.
        auto first = loadBuiltPlugin();
        ASSERT_NE (first, nullptr);
        setHostedComponentState (*first, saved);
        auto second = loadBuiltPlugin();
        ASSERT_NE (second, nullptr);
        setHostedComponentState (*second, hostedComponentState (*first));

        const auto before = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        const auto resaved = hostedComponentState (*second);
        const auto after = juce::AudioProcessor::getXmlFromBinary (resaved.getData(), static_cast<int> (resaved.getSize()));
        ASSERT_NE (before, nullptr);
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (before->getIntAttribute ("timingParadigm"), 7);
        for (const auto* key : { "timingParadigm", "stepsPerBar", "numBars", "totalSteps" })
            EXPECT_EQ (after->getStringAttribute (key), before->getStringAttribute (key)) << key;
        for (int step = 0; step < 48; ++step)
            for (const auto& key : { "stepVelocity_" + juce::String (step), "stepTiming_" + juce::String (step) })
                EXPECT_EQ (after->getStringAttribute (key), before->getStringAttribute (key)) << key;
        EXPECT_FALSE (after->hasAttribute ("stepVelocity_48"));

        // What it plays: twelve notes a bar (8000 samples apart), step 5 at 0.48 of a step late.
        const auto notes = noteOnsOverFourBars (*second);
        ASSERT_EQ (notes.size(), 48u);
        EXPECT_EQ (notes[5], std::make_pair (juce::int64 (5 * 8000 + 3839), 114)); // 0.48f is a hair under 0.48
        EXPECT_EQ (notes[12].first, 96000);
    }
}
