/*
 * Tests the velocity pattern catalogue and how a pattern is written into a step vector. The
 * helpers prefill a vector with 0.123 so untouched entries stand out, then apply a pattern by id
 * or display name. Separate tests check the category counts and lengths, exact stored values,
 * which steps sound for each drum role, depth scaling around 0.5, the fallback for unknown names,
 * and clamping of the stored depth. Each apply call records the requested name as the last applied
 * id, and the stored depth is used whenever the depth argument is negative or NaN.
 */
#include "library/VelocityPatterns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Prefills `size` entries with 0.123 so any entry the apply step leaves alone, such as those at or
// past `count`, can be recognised; both default to 64, four bars of sixteen steps.
std::vector<float> applied (VelocityPatterns& patterns, const juce::String& id, float depth, int count = 64, size_t size = 64)
{
    std::vector<float> velocities (size, 0.123f);
    patterns.applyPatternById (id, velocities, count, depth);
    return velocities;
}

// A failed lookup is recorded as a test failure naming the id, and a static empty vector is
// returned instead of dereferencing null, so the returned reference stays valid.
const std::vector<float>& valuesOf (const VelocityPatterns& patterns, const juce::String& id)
{
    const auto* pattern = patterns.findPattern (id);
    EXPECT_NE (pattern, nullptr) << id;
    static const std::vector<float> none;
    return pattern != nullptr ? pattern->values : none;
}
} // namespace

TEST (VelocityPatterns, CatalogueHasEveryPatternInItsCategory)
{
    const VelocityPatterns patterns;
    EXPECT_EQ (patterns.getNumPatterns(), 92);

    // The ten counts add up to the 92 checked above (4+7+6+7+8+23+4+5+4+24), listed in the same
    // order as the labels.
    const int expectedPerCategory[] = { 4, 7, 6, 7, 8, 23, 4, 5, 4, 24 };
    const auto groups = patterns.getPatternsByCategory();
    ASSERT_EQ (groups.size(), 10u);
    const char* const labels[] = { "Basic", "Kicks", "Snares", "Hats", "Genres", "World", "Dynamics", "Accents", "Experimental", "Fills" };
    for (int category = 0; category < 10; ++category)
    {
        EXPECT_EQ (groups[static_cast<size_t> (category)].label, labels[category]);
        EXPECT_EQ (groups[static_cast<size_t> (category)].ids.size(), expectedPerCategory[category]) << category;
        EXPECT_EQ (patterns.getPatternNamesInCategory (category).size(), expectedPerCategory[category]);
    }

    for (const auto& id : patterns.getPatternIds())
    {
        const auto* pattern = patterns.findPattern (id);
        const bool core = patterns.getPatternNumber (id) >= 0;
        // A pattern with a pattern number must have 16 steps, Kick_RnB2 must have 32, and every
        // other pattern must have 64.
        const size_t expectedLength = id == "Kick_RnB2" ? 32u : (core ? 16u : 64u);
        EXPECT_EQ (pattern->values.size(), expectedLength) << id;
        EXPECT_EQ (pattern->length, static_cast<int> (pattern->values.size())) << id;
        EXPECT_TRUE (pattern->description.isNotEmpty()) << id;
        for (const float v : pattern->values)
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << id;
    }

    // Numbers 0 to 44 must map to an id and back to the same number, while an id without a number,
    // such as Fill_Push_Kick, reports -1.
    for (int number = 0; number < 45; ++number)
        EXPECT_EQ (patterns.getPatternNumber (patterns.getPatternIdForNumber (number)), number);
    EXPECT_EQ (patterns.getPatternIdForNumber (14), "Trap Hi-Hats");
    EXPECT_EQ (patterns.getPatternNumber ("Fill_Push_Kick"), -1);

    const auto fills = patterns.getPatternNamesInCategory (Fills);
    EXPECT_EQ (fills[0], "Accent - Hat");
    EXPECT_EQ (fills[1], "Accent - Kick");
    EXPECT_EQ (fills[fills.size() - 1], "Tap - Snare");
}

TEST (VelocityPatterns, QuotedValuesAreExact)
{
    const VelocityPatterns patterns;
    using V = std::vector<float>;
    // These use exact equality, which holds because the stored values and the expected values come
    // from the same float literals.
    EXPECT_EQ (valuesOf (patterns, "Basic_Accent"), V ({ 1.0f, 0.6f, 0.7f, 0.6f, 0.9f, 0.6f, 0.7f, 0.6f, 1.0f, 0.6f, 0.7f, 0.6f, 0.9f, 0.6f, 0.7f, 0.6f }));
    EXPECT_EQ (valuesOf (patterns, "Electronic_DnB"), V ({ 1.0f, 0, 0, 0, 0.9f, 0, 0, 0, 0, 0, 1.0f, 0, 0.9f, 0, 0, 0 }));
    EXPECT_EQ (valuesOf (patterns, "dynamic_crescendo"), V ({ 0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }));
    EXPECT_EQ (valuesOf (patterns, "dynamic_decrescendo"), V ({ 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f, 0.5f }));
    EXPECT_EQ (valuesOf (patterns, "dynamic_wave"), V ({ 0.5f, 0.9f, 0.6f, 0.8f, 0.7f, 1.0f, 0.5f, 0.9f, 0.6f, 0.8f, 0.7f, 1.0f, 0.5f, 0.9f, 0.6f, 0.8f }));
    EXPECT_EQ (valuesOf (patterns, "Experimental_Euclidean"), V ({ 1.0f, 0.4f, 0.4f, 1.0f, 0.4f, 0.4f, 1.0f, 0.4f, 0.4f, 0.4f, 1.0f, 0.4f, 0.4f, 1.0f, 0.4f, 0.4f }));
    EXPECT_EQ (valuesOf (patterns, "Hat_Eighths_Open"), V ({ 0.7f, 0, 0.9f, 0, 0.7f, 0, 0.9f, 0, 0.7f, 0, 0.9f, 0, 0.7f, 0, 0.9f, 0 }));

    const auto& rnb2 = valuesOf (patterns, "Kick_RnB2");
    EXPECT_FLOAT_EQ (rnb2[23], 0.937f);
    EXPECT_FLOAT_EQ (rnb2[26], 0.961f);

    const auto& twoHarder = valuesOf (patterns, "Snare_2Harder");
    const float backbeats[] = { 1.0f, 0.85f, 0.97f, 0.83f, 1.0f, 0.87f, 0.98f, 0.84f };
    // Steps 4, 12, 20 … 60 are beats 2 and 4 of each of the four bars.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (twoHarder[static_cast<size_t> (4 + 8 * i)], backbeats[i]);

    const auto& kickFill = valuesOf (patterns, "Fill_Kick_1Bar");
    EXPECT_FLOAT_EQ (kickFill[55], 0.85f);
    EXPECT_FLOAT_EQ (kickFill[63], 0.95f);
    EXPECT_EQ (patterns.findPattern ("Fill_Kick_1Bar")->description, "3 empty bars + 1-bar kick fill for transitions");
    EXPECT_EQ (patterns.findPattern ("Fill_Push_Kick")->description, "Kick on 1, and-of-3, and 4. Pair with Push Snare/Hat.");
}

TEST (VelocityPatterns, ExtendedPartsPlayWhereTheirRoleDoes)
{
    const VelocityPatterns patterns;
    // A step sounds when its velocity is above zero.
    const auto sounding = [] (const std::vector<float>& values, int step) { return values[static_cast<size_t> (step)] > 0.0f; };

    // Fills stay silent before their fill bar(s).
    for (const auto& id : patterns.getPatternIds())
    {
        const auto* pattern = patterns.findPattern (id);
        if (pattern->category != Fills)
            continue;
        // Steps 0 to 31 are the first two of the four bars, which must be silent in every fill.
        for (int step = 0; step < 32; ++step)
            EXPECT_FALSE (sounding (pattern->values, step)) << id << " step " << step;
    }

    // Snare parts hit the backbeat; kick parts hit the downbeat or beat 3; hats keep time.
    for (const char* id : { "Snare_4Harder", "Snare_GhostGroove", "Afrobeat_Snare" })
        for (int bar = 0; bar < 4; ++bar)
            EXPECT_TRUE (sounding (valuesOf (patterns, id), bar * 16 + 4) && sounding (valuesOf (patterns, id), bar * 16 + 12)) << id;
    for (const char* id : { "Kick_FourOnFloor_Live", "Kick_BoomBap", "Kick_HalfTime", "Kick_Syncopated", "Samba_Kick", "BossaNova_Kick", "Afrobeat_Kick" })
        for (int bar = 0; bar < 4; ++bar)
            EXPECT_TRUE (sounding (valuesOf (patterns, id), bar * 16)) << id;
    // Step 8 is beat 3 of the first bar, and step 0 is its downbeat.
    EXPECT_TRUE (sounding (valuesOf (patterns, "Reggae_Kick"), 8) && ! sounding (valuesOf (patterns, "Reggae_Kick"), 0)) << "one drop: beat 3 only";
}

TEST (VelocityPatterns, ApplyRepeatsThePatternScaledAroundTheMiddle)
{
    VelocityPatterns patterns;

    // The 16-step pattern restarts every bar, so step 16 is an accent (16 % 16 = 0) rather than 16
    // % 3 = 1.
    const auto every3 = applied (patterns, "Accent_Every3", 1.0f);
    for (int step = 0; step < 64; ++step)
        EXPECT_FLOAT_EQ (every3[static_cast<size_t> (step)], (step % 16) % 3 == 0 ? 1.0f : 0.5f) << step;
    EXPECT_EQ (patterns.getLastAppliedPatternId(), "Accent_Every3");

    // Depth scales the distance from 0.5: 0.5 + (1.0 − 0.5) × 0.5 = 0.75, and 0.5 stays 0.5.
    const auto half = applied (patterns, "Accent_Every3", 0.5f);
    EXPECT_FLOAT_EQ (half[16], 0.75f);
    EXPECT_FLOAT_EQ (half[17], 0.5f);

    for (const float v : applied (patterns, "Accent_Every3", 0.0f))
        EXPECT_FLOAT_EQ (v, 0.5f);

    // At depth 2 a full hit still reads 1.0 and a silent step 0.0, so the output stays within
    // 0..1.
    const auto doubled = applied (patterns, "Basic_FourOnFloor", 2.0f);
    EXPECT_FLOAT_EQ (doubled[4], 1.0f);
    EXPECT_FLOAT_EQ (doubled[5], 0.0f);

    // The 32-step pattern repeats twice: step 39 is step 7 again, and step 58 is step 26, whose
    // stored value is 0.961.
    const auto rnb2 = applied (patterns, "Kick_RnB2", 1.0f);
    EXPECT_FLOAT_EQ (rnb2[7], 0.945f);
    EXPECT_FLOAT_EQ (rnb2[39], 0.945f);
    EXPECT_FLOAT_EQ (rnb2[58], 0.961f);

    // A negative or NaN depth falls back to the default depth.
    patterns.setDepth (0.5f);
    // After setDepth(0.5), a depth argument of -1 uses 0.5, so the accent becomes 0.75.
    EXPECT_FLOAT_EQ (applied (patterns, "Accent_Every3", -1.0f)[0], 0.75f);
    EXPECT_FLOAT_EQ (applied (patterns, "Accent_Every3", std::nanf (""))[0], 0.75f);
}

TEST (VelocityPatterns, ApplyFindsByNameAndFallsBack)
{
    VelocityPatterns patterns;

    // Lookup by display name gives the stored value at depth 1.
    EXPECT_FLOAT_EQ (applied (patterns, "Downbeats (1 & 3)", 1.0f)[8], 0.929f);
    EXPECT_TRUE (patterns.hasPattern ("Downbeats (1 & 3)"));
    EXPECT_TRUE (patterns.hasPattern ("Kick_Downbeats"));
    EXPECT_FALSE (patterns.hasPattern ("Polka"));

    // An unknown name sets every entry to 0.8 and is still recorded as the last applied id.
    for (const float v : applied (patterns, "Polka", 1.0f))
        EXPECT_FLOAT_EQ (v, 0.8f);
    EXPECT_EQ (patterns.getLastAppliedPatternId(), "Polka");

    for (const float v : applied (patterns, "None", 1.0f, 16))
        EXPECT_FLOAT_EQ (v, 0.8f) << "None resets every entry, whatever the count";

    // Entries at and beyond count keep their values.
    const auto partial = applied (patterns, "Straight", 1.0f, 10);
    // The count of 10 covers entries 0 to 9 only.
    EXPECT_FLOAT_EQ (partial[9], 0.8f);
    EXPECT_FLOAT_EQ (partial[10], 0.123f);

    std::vector<float> empty;
    // The count does not grow the vector, and a count of 0 writes nothing.
    patterns.applyPatternById ("Straight", empty, 16, 1.0f);
    EXPECT_TRUE (empty.empty());
    EXPECT_FLOAT_EQ (applied (patterns, "Straight", 1.0f, 0)[0], 0.123f);
}

TEST (VelocityPatterns, CategoryNamesAndDepth)
{
    VelocityPatterns patterns;
    // The single-category name at index 4 is "Genre", while the group label is "Genres"; index 10
    // names "Custom", which the ten-entry list leaves out.
    EXPECT_EQ (VelocityPatterns::getCategoryName (4), "Genre");
    EXPECT_EQ (VelocityPatterns::getCategoryName (10), "Custom");
    EXPECT_EQ (VelocityPatterns::getCategoryName (11), "Unknown");
    EXPECT_EQ (VelocityPatterns::getCategoryName (-1), "Unknown");
    EXPECT_EQ (VelocityPatterns::getCategoryNames().size(), 10);
    EXPECT_TRUE (patterns.getPatternNamesInCategory (10).isEmpty());
    EXPECT_TRUE (patterns.getPatternNamesInCategory (42).isEmpty());

    EXPECT_FLOAT_EQ (patterns.getDepth(), 1.0f);
    // The stored depth is clamped to 0..1 in both directions.
    patterns.setDepth (3.0f);
    EXPECT_FLOAT_EQ (patterns.getDepth(), 1.0f);
    patterns.setDepth (-1.0f);
    EXPECT_FLOAT_EQ (patterns.getDepth(), 0.0f);
    EXPECT_EQ (VelocityPatterns().getLastAppliedPatternId(), "None");
}
