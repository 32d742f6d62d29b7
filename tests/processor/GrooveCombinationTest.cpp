/*
 * Checks how two grooves are merged step by step, and how the processor names, stores and loads
 * the merged result. TwoGrooves holds a 64-step groove A and a two-bar groove B, and its combine
 * method passes both to Pulsekin::combineGrooveSteps along with a coin function. sourceOf tells
 * which groove a result step came from by its exact velocity. Selection methods must copy whole
 * steps in a repeating A/B pattern, mixing methods must blend by weight, and method 8 must follow
 * the coin. The processor tests then call combineGrooves with names from the template library and
 * check the stored name, the live groove, the change type and the division.
 */
#include "processor/CombinationMethods.h"
#include "processor/TactwrightAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// A: 64 steps at 0.9 / +0.1. B: 32 steps (16 x 2) at 0.3 / -0.2.
struct TwoGrooves
{
    // A keeps its default size, which the fixture fills for steps 0-63. B is set to two bars, and
    // the fixture fills only its steps 0-31.
    GrooveTemplate a, b;

    TwoGrooves()
    {
        b.setNumBars (2);
        for (int i = 0; i < 64; ++i)
            a.setStep (i, 0.9f, 0.1f);
        for (int i = 0; i < 32; ++i)
            b.setStep (i, 0.3f, -0.2f);
    }

    // The result starts as a clone of A, so any step a method does not write keeps A's value. The
    // default coin always returns true.
    std::unique_ptr<GrooveTemplate> combine (int method, std::function<bool()> coin = [] { return true; })
    {
        auto result = a.clone();
        Pulsekin::combineGrooveSteps (a, b, method, *result, 6000.0, coin);
        return result;
    }
};

// A step matches only within 1e-6 of 0.9 or 0.3, so a blended value gives '?' and fails a
// selection case.
char sourceOf (const GrooveTemplate& result, int step)
{
    const float v = result.getStepVelocity (step);
    return std::abs (v - 0.9f) < 1.0e-6f ? 'A' : (std::abs (v - 0.3f) < 1.0e-6f ? 'B' : '?');
}
} // namespace

TEST (GrooveCombination, SelectionMethodsTakeWholeStepsByTheirPattern)
{
    // One repetition of each pattern from step 0; B's turns past B's 32 steps keep A's step.
    struct Case { int method; const char* pattern; };
    // Each character is one step, and the pattern repeats. For method 2 ("AABB"), step 6 reads
    // pattern[2] = 'B' and takes B, while step 34 also reads 'B' but lies past B's 32 steps, so it
    // keeps A.
    const Case cases[] = {
        { 2, "AABB" },
        { 3, "AAAAAAAAAAAAAAAABBBBBBBBBBBBBBBB" },
        { 4, "AAAAAABB" },
        { 5, "AAAABBBB" },
        { 9, "AAAABB" },
        { 10, "AAAAAAAAAAAAAABB" },
        { 11, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAABB" },
        { 12, "AAAAAABB" },
        { 13, "AAAAAAAAAABB" },
        { 14, "AAAAAAAAAABBBBBB" },
    };

    TwoGrooves grooves;
    for (const auto& c : cases)
    {
        const auto result = grooves.combine (c.method);
        const juce::String pattern (c.pattern);
        juce::String expected, actual;
        for (int step = 0; step < 64; ++step)
        {
            const char wanted = pattern[step % pattern.length()] == 'B' && step < 32 ? 'B' : 'A';
            expected << juce::String::charToString (static_cast<juce::juce_wchar> (wanted));
            actual << juce::String::charToString (static_cast<juce::juce_wchar> (sourceOf (*result, step)));
        }
        EXPECT_EQ (actual, expected) << "method " << c.method;
        // Step 6 must carry the timing of the groove its velocity came from: -0.2 from B or 0.1
        // from A.
        EXPECT_FLOAT_EQ (result->getStepTiming (6), sourceOf (*result, 6) == 'B' ? -0.2f : 0.1f) << "timing travels with its step";
    }
}

TEST (GrooveCombination, MixingMethodsBlendAndSilenceBeyondTheShorterGroove)
{
    struct Case { int method; float weightA; };
    // Methods 0 and 99 must give the same even blend as method 1. For method 6, step 3 has
    // velocity 0.9 x 0.75 + 0.3 x 0.25 = 0.75 and timing 0.075 - 0.05 = 0.025.
    const Case cases[] = { { 1, 0.5f }, { 6, 0.75f }, { 7, 0.25f }, { 0, 0.5f }, { 99, 0.5f } };

    TwoGrooves grooves;
    for (const auto& c : cases)
    {
        const auto result = grooves.combine (c.method);
        const float weightB = 1.0f - c.weightA;
        EXPECT_NEAR (result->getStepVelocity (3), 0.9f * c.weightA + 0.3f * weightB, 1.0e-6) << c.method;
        EXPECT_NEAR (result->getStepTiming (3), 0.1f * c.weightA - 0.2f * weightB, 1.0e-6) << c.method;
        // Past step 31, B adds nothing, so for method 1 the velocity is only A's share, 0.9 x 0.5
        // = 0.45.
        EXPECT_NEAR (result->getStepVelocity (40), 0.9f * c.weightA, 1.0e-6) << "B is silent past its end";
        EXPECT_NEAR (result->getStepTiming (40), 0.1f * c.weightA, 1.0e-6);
    }
}

TEST (GrooveCombination, RandomMixTakesEachStepFromOneGrooveByTheCoin)
{
    TwoGrooves grooves;
    bool next = false;
    // The coin flips on each call and returns true first, so step 0 takes A, step 1 takes B, and
    // so on. A true result selects A. Only B's 32 steps are checked.
    const auto result = grooves.combine (8, [&next] { next = ! next; return next; });
    for (int step = 0; step < 32; ++step)
        EXPECT_EQ (sourceOf (*result, step), step % 2 == 0 ? 'A' : 'B') << step;
}

TEST (GrooveCombination, NamesAreShortUniqueAndTagged)
{
    TactwrightAudioProcessor processor;
    // The expected names show the first name cut to 8 characters with spaces turned into
    // underscores, plus a suffix by method: 5 gives _4+4, 2 gives _Alt, and both 12 and 42 give
    // _Cmb.
    EXPECT_EQ (processor.makeCombinedName ("Straight", "Swing55", 5), "Straight+Swing55_4+4");
    EXPECT_EQ (processor.makeCombinedName ("My Groove Long Name", "B", 2), "My_Groov+B_Alt");
    EXPECT_EQ (processor.makeCombinedName ("Straight", "Swing55", 12), "Straight+Swing55_Cmb");
    EXPECT_EQ (processor.makeCombinedName ("Straight", "Swing55", 42), "Straight+Swing55_Cmb");

    // Combining the same pair twice stores the second result under _1, so the next free name ends
    // in _2.
    processor.combineGrooves ("Straight", "Swing67", 4);
    processor.combineGrooves ("Straight", "Swing67", 4);
    auto& library = processor.getTemplateLibrary();
    EXPECT_TRUE (library.hasTemplate ("Straight+Swing67_6+2"));
    EXPECT_TRUE (library.hasTemplate ("Straight+Swing67_6+2_1"));
    EXPECT_EQ (processor.makeCombinedName ("Straight", "Swing67", 4), "Straight+Swing67_6+2_2");
}

TEST (GrooveCombination, TheResultIsStoredLoadedAndAnnounced)
{
    TactwrightAudioProcessor processor;
    // Method 5 follows the pattern AAAABBBB, so step 1 comes from ClassicSeq5 and step 5 from
    // Straight, which is 0.8 velocity with no timing offset.
    processor.combineGrooves ("ClassicSeq5", "Straight", 5); // odd steps 7/24 late in A's half

    ASSERT_TRUE (processor.getTemplateLibrary().hasTemplate ("ClassicS+Straight_4+4"));
    auto* live = processor.getCurrentGroove();
    EXPECT_NEAR (live->getStepTiming (1), 7.0f / 24.0f, 1.0e-6) << "from A";
    EXPECT_NEAR (live->getStepTiming (5), 0.0f, 1.0e-6) << "from B";
    EXPECT_NEAR (live->getStepVelocity (5), 0.8f, 1.0e-6);
    EXPECT_EQ (processor.getLastGrooveChangeType(), GrooveModified);
    EXPECT_TRUE (processor.getHasCustomGroove());

    // Unknown grooves change nothing.
    const auto names = processor.getTemplateLibrary().getTemplateNames();
    // An unknown first name or an empty second name must add no template and leave the live groove
    // as it was.
    processor.combineGrooves ("NoSuchGroove", "Straight", 1);
    processor.combineGrooves ("Straight", "", 1);
    EXPECT_EQ (processor.getTemplateLibrary().getTemplateNames(), names);
    EXPECT_NEAR (processor.getCurrentGroove()->getStepTiming (1), 7.0f / 24.0f, 1.0e-6);
}

TEST (GrooveCombination, TheResultKeepsGrooveAsDivision)
{
    TactwrightAudioProcessor processor;
    GrooveTemplate triplets;
    // The division is set before initDefaultPattern, so the step count checked below is the
    // triplet groove's own count.
    triplets.setTimingDivision (Pulsekin::TimingDivision::SixteenthTriplets);
    triplets.initDefaultPattern();
    processor.getTemplateLibrary().saveTemplate ("Trips", triplets);

    processor.combineGrooves ("Trips", "Straight", 1);
    const auto result = processor.getTemplateLibrary().getTemplate ("Trips+Straight_Mix");
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->getTimingDivision(), Pulsekin::TimingDivision::SixteenthTriplets);
    EXPECT_EQ (result->getNumSteps(), triplets.getNumSteps());
}
