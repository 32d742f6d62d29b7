/*
 * Tests for turning a grouped block into subdivision events across a span. Each event gets a
 * position in 0..1 within the block, a duration from the spacing and the gate, and a velocity
 * shaped by fade. Positions are bent by a tension curve chosen by envelope type and then rotated
 * with wrap-around. The count is clamped differently per envelope, and a realtime overload writes
 * into caller-owned storage up to a given cap.
 */
#include "groove/BlockSubdivision.h"
#include "support/BlockFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (BlockSubdivision, EvenRunFillsTheBlock)
{
    // The fixture block spans steps 4 to 7; a span of 800 split eight ways gives each event a
    // duration of 100 and a position of k / 8.
    const auto events = computeBlockSubdivisionEvents (blockOverSteps4To7 (8), 800.0);
    ASSERT_EQ (events.size(), 8u);
    for (size_t k = 0; k < events.size(); ++k)
    {
        EXPECT_DOUBLE_EQ (events[k].position, static_cast<double> (k) / 8.0);
        EXPECT_DOUBLE_EQ (events[k].duration, 100.0);
        EXPECT_FLOAT_EQ (events[k].velocity, 0.7f);
        EXPECT_EQ (events[k].index, static_cast<int> (k));
    }
}

TEST (BlockSubdivision, RotationWrapsAndGateShortensNotes)
{
    auto block = blockOverSteps4To7 (4);
    block.rotation = 0.5f;
    block.gate = 50.0f;
    // A gate of 50 halves each 100-unit spacing to 50, and rotation 0.5 wraps the second half of
    // the positions to the front.
    const auto events = computeBlockSubdivisionEvents (block, 400.0);
    ASSERT_EQ (events.size(), 4u);
    const double expected[] = { 0.5, 0.75, 0.0, 0.25 };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ (events[k].position, expected[k]);
    EXPECT_DOUBLE_EQ (events[0].duration, 50.0);
    EXPECT_DOUBLE_EQ (events[1].duration, 50.0); // last in time: spacing to 1.0

    // Rotation just below 1 must not push any position onto 1.0.
    block.rotation = 0.9999f;
    for (const auto& e : computeBlockSubdivisionEvents (block, 400.0))
        EXPECT_LE (e.position, 0.999);
}

TEST (BlockSubdivision, FadeRampsVelocitiesBothWays)
{
    auto block = blockOverSteps4To7 (8);
    block.fade = 50.0f;
    auto events = computeBlockSubdivisionEvents (block, 800.0);
    EXPECT_FLOAT_EQ (events.front().velocity, 0.7f);
    // A positive fade ramps down: the last of 8 events has (1 - 0.5 × 7 / 8) × 0.7.
    EXPECT_NEAR (events.back().velocity, (1.0 - 0.5 * 7.0 / 8.0) * 0.7, 1e-6);

    block.fade = -50.0f;
    events = computeBlockSubdivisionEvents (block, 800.0);
    // A negative fade ramps up from half velocity, 0.5 × 0.7 = 0.35.
    EXPECT_NEAR (events.front().velocity, 0.35, 1e-6);
    EXPECT_NEAR (events.back().velocity, (0.5 + 0.5 * 7.0 / 8.0) * 0.7, 1e-6);
}

TEST (BlockSubdivision, TensionCurvesBendPositionsWithinTheBlock)
{
    // x = 0.5 under each envelope family, positive and negative tension of 1.
    struct Case { int envelope; float tension; double expected; };
    const Case cases[] = { { 0, 1.0f, std::pow (0.5, 1.5) }, { 0, -1.0f, 1.0 - std::pow (0.5, 1.5) },
                           { 1, 1.0f, std::pow (0.5, 5.0) }, { 2, 1.0f, std::pow (0.5, 1.0 / 3.0) },
                           { 3, 1.0f, 0.5 }, { 4, 1.0f, 1.0 - std::pow (0.5, 5.0) },
                           { 4, -1.0f, std::pow (0.5, 0.2) }, { 7, 1.0f, std::pow (0.5, 3.0) },
                           { 0, 0.0005f, 0.5 } };
    for (const auto& c : cases)
        EXPECT_NEAR (shapeSubdivisionPosition (0.5f, c.tension, c.envelope), c.expected, 1e-9)
            << c.envelope << " " << c.tension;

    // Envelope 5 is included so that an unknown type is also checked to stay within 0..1.
    for (int envelope = 0; envelope <= 5; ++envelope)
        for (const float tension : { -1.0f, -0.3f, 0.3f, 1.0f })
            for (float x = 0.0f; x < 1.0f; x += 0.05f)
            {
                const double y = shapeSubdivisionPosition (x, tension, envelope);
                EXPECT_GE (y, -1e-9);
                EXPECT_LE (y, 1.0 + 1e-9);
            }
}

TEST (BlockSubdivision, CountLimits)
{
    auto block = blockOverSteps4To7 (300);
    block.envelopeType = 4;
    // Envelope 4 caps the count at 128, while envelope 0 keeps all 300; zero or negative
    // subdivisions yield no events.
    EXPECT_EQ (computeBlockSubdivisionEvents (block, 1000.0).size(), 128u);
    block.envelopeType = 0;
    EXPECT_EQ (computeBlockSubdivisionEvents (block, 1000.0).size(), 300u);
    block.subdivisions = 0;
    EXPECT_TRUE (computeBlockSubdivisionEvents (block, 1000.0).empty());
    block.subdivisions = -3;
    EXPECT_TRUE (computeBlockSubdivisionEvents (block, 1000.0).empty());

    // The realtime variant caps the count and reuses its storage.
    std::vector<BlockSubdivisionEvent> events;
    std::vector<double> scratch;
    events.reserve (16);
    scratch.reserve (16);
    block.subdivisions = 300;
    // A cap of 16 limits the output to 16 events, and the vectors reserved beforehand keep their
    // capacity of 16.
    computeBlockSubdivisionEvents (block, 1000.0, events, scratch, 16);
    EXPECT_EQ (events.size(), 16u);
    EXPECT_EQ (events.capacity(), 16u);
}
