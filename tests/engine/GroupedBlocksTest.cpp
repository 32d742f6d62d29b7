/*
 * Tests for grouped blocks in the live editor: runs of steps that are created, updated, deleted or
 * ungrouped by id. Each change is mirrored in the block manager and in the published groove, and
 * some changes are reported to a listener as messages posted through the JUCE message loop. Blocks
 * must never overlap, must stay inside the 64-step groove, and have their fields clamped. The file
 * also covers how subdivision positions follow rotation and curve shape.
 */
#include "engine/LiveGrooveEditor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Collects the engine's block reports once the message loop delivers them.
struct BlockReports : juce::MessageListener
{
    // Messages that are not BlockMessage are dropped; created and updated subtypes also record
    // their payload.
    void handleMessage (const juce::Message& message) override
    {
        if (const auto* block = dynamic_cast<const BlockMessage*> (&message))
        {
            types.push_back (block->type);
            if (const auto* created = dynamic_cast<const BlockCreatedMessage*> (block))
                createdSubdivisions.push_back (created->subdivisions);
            if (const auto* updated = dynamic_cast<const BlockUpdatedMessage*> (block))
                lastPositions = updated->positions;
        }
    }

    // Reports are posted asynchronously, so the dispatch loop is run for 20 ms before any check
    // reads them.
    void deliver() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::vector<int> types;
    std::vector<int> createdSubdivisions;
    std::vector<float> lastPositions;
};

// Every edit uses a timing of zero and all edits share one commit, so they reach the live groove
// as a single action.
void setVelocities (LiveGrooveEditor& engine, std::initializer_list<std::pair<int, float>> steps)
{
    for (const auto& [step, velocity] : steps)
        engine.editStepWithUndo (step, velocity, 0.0f);
    engine.commitEdit();
}

// Both helpers read the published groove, which is what playback sees, not the staging copy.
float velocityAt (LiveGrooveEditor& engine, int step) { return engine.getCurrentGroove()->getStepVelocity (step); }
float timingAt (LiveGrooveEditor& engine, int step) { return engine.getCurrentGroove()->getStepTiming (step); }
} // namespace

TEST (GroupedBlocks, CreationTakesTheAverageSoundingVelocityAndReportsIt)
{
    LiveGrooveEditor engine;
    BlockReports reports;
    engine.setBlockMessageListener (&reports);
    setVelocities (engine, { { 4, 0.8f }, { 5, 0.0f }, { 6, 0.6f }, { 7, 0.7f } });

    // Block ids start counting at 1000.
    const int id = engine.createGroupedBlock ({ 4, 5, 6, 7 });
    EXPECT_EQ (id, 1000);
    const auto block = engine.getBlockManager().findBlock (id);
    ASSERT_TRUE (block.has_value());
    EXPECT_EQ (block->startStep, 4);
    EXPECT_EQ (block->endStep, 7);
    EXPECT_EQ (block->subdivisions, 1);
    // Only sounding steps count toward the velocity: (0.8 + 0.6 + 0.7) / 3 = 0.7, and silent step
    // 5 is left out.
    EXPECT_NEAR (block->velocity, 0.7f, 1.0e-6);

    // The live groove carries it too, and the steps themselves are untouched.
    const auto live = engine.getCurrentGroove()->getGroupedBlocks();
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0].id, id);
    EXPECT_FLOAT_EQ (velocityAt (engine, 6), 0.6f);

    // Run the loop first, or the created report would not have arrived yet.
    reports.deliver();
    EXPECT_EQ (reports.types, std::vector<int> ({ BlockMessage::BlockCreated }));
    // The created report carries 8 subdivisions even though the stored block holds 1.
    EXPECT_EQ (reports.createdSubdivisions, std::vector<int> ({ 8 }));
    // Detach the listener before reports goes out of scope so the engine holds no dangling
    // pointer.
    engine.setBlockMessageListener (nullptr);
}

TEST (GroupedBlocks, RequestsThatCannotMakeAnExclusiveBlockInsideTheGrooveFail)
{
    LiveGrooveEditor engine;
    ASSERT_EQ (engine.createGroupedBlock ({ 4, 5, 6, 7 }), 1000);
    ASSERT_EQ (engine.createGroupedBlock ({ 12, 15 }), 1001); // covers 12..15

    struct Case { const char* what; std::vector<int> steps; };
    // Exclusivity covers a block's whole run from startStep to endStep, so {13, 14} is refused
    // inside 12..15 and {2, 9} is refused because it spans 4..7.
    const Case refused[] = {
        { "empty", {} },
        { "shares step 6", { 6, 8 } },
        { "inside a block's run though not one of its listed steps", { 13, 14 } },
        { "spans a whole block", { 2, 9 } },
        { "past the groove's end", { 62, 64 } },
        { "negative", { -1, 0 } },
        { "absurd", { std::numeric_limits<int>::max() } },
    };
    for (const auto& c : refused)
        EXPECT_EQ (engine.createGroupedBlock (c.steps), -1) << c.what;

    // Unsorted and duplicated steps are fine; ids keep counting.
    const int id = engine.createGroupedBlock ({ 9, 8, 9 });
    EXPECT_EQ (id, 1002);
    EXPECT_EQ (engine.getBlockManager().findBlock (id)->startStep, 8);
    EXPECT_EQ (engine.getBlockManager().findBlock (id)->endStep, 9);
    EXPECT_EQ (engine.getBlockManager().getBlocks().size(), 3u);
    EXPECT_EQ (engine.getCurrentGroove()->getGroupedBlocks().size(), 3u);

    engine.clearAllBlocks();
    // clearAllBlocks also resets the id counter.
    EXPECT_EQ (engine.createGroupedBlock ({ 20, 21 }), 1000) << "ids restart after clearing";
}

TEST (GroupedBlocks, RandomRequestsNeverLeaveOverlappingBlocks)
{
    LiveGrooveEditor engine;
    // A fixed seed makes the fuzz run repeatable. Steps are drawn from -8..71, so some fall
    // outside the groove, and ids from 1000..1019, so some name no block.
    juce::Random random (99);
    for (int request = 0; request < 400; ++request)
    {
        std::vector<int> steps;
        for (int n = random.nextInt (5); n >= 0; --n)
            steps.push_back (random.nextInt (80) - 8);
        engine.createGroupedBlock (steps);
        if (request % 7 == 0)
            engine.updateGroupedBlock (1000 + random.nextInt (20), random.nextInt (2000) - 500, random.nextFloat() * 4 - 2,
                                       random.nextFloat() * 4 - 2, random.nextFloat() * 300 - 100, random.nextFloat() * 400 - 200,
                                       random.nextInt (10) - 3);
        if (request % 11 == 0)
            engine.deleteGroupedBlock (1000 + random.nextInt (20));
    }

    const auto blocks = engine.getBlockManager().getBlocks();
    const auto live = engine.getCurrentGroove()->getGroupedBlocks();
    // The manager's list and the live groove's copy must stay the same length after any mix of
    // operations.
    EXPECT_EQ (blocks.size(), live.size());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_TRUE (blocks[i].startStep >= 0 && blocks[i].endStep < 64 && blocks[i].startStep <= blocks[i].endStep);
        EXPECT_TRUE (blocks[i].subdivisions >= 1 && blocks[i].subdivisions <= 256);
        EXPECT_TRUE (blocks[i].gate >= 10.0f && blocks[i].gate <= 100.0f && blocks[i].envelopeType >= 0 && blocks[i].envelopeType <= 4);
        for (size_t j = i + 1; j < blocks.size(); ++j)
            EXPECT_GT (std::max (blocks[i].startStep, blocks[j].startStep), std::min (blocks[i].endStep, blocks[j].endStep))
                << "blocks " << blocks[i].id << " and " << blocks[j].id << " overlap";
    }
}

TEST (GroupedBlocks, UpdatesClampAndWriteTheSubdivisionsOntoTheGrid)
{
    LiveGrooveEditor engine;
    BlockReports reports;
    engine.setBlockMessageListener (&reports);
    setVelocities (engine, { { 4, 0.6f }, { 5, 0.6f }, { 6, 0.6f }, { 7, 0.6f } });
    const int id = engine.createGroupedBlock ({ 4, 5, 6, 7 });

    // A request for 300 subdivisions is clamped to 256, and the clamp reaches both the manager and
    // the live groove.
    engine.updateGroupedBlock (id, 300, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ (engine.getBlockManager().findBlock (id)->subdivisions, 256);
    EXPECT_EQ (engine.getCurrentGroove()->getGroupedBlocks()[0].subdivisions, 256);

    // A NaN tension becomes 0, and an envelope of 9 is clamped to 4.
    engine.updateGroupedBlock (id, 4, std::nanf (""), 0.0f, 50.0f, 0.0f, 9); // POW is the last curve
    const auto block = engine.getBlockManager().findBlock (id);
    EXPECT_EQ (block->envelopeType, 4);
    EXPECT_EQ (block->tension, 0.0f);
    EXPECT_EQ (block->gate, 50.0f);
    // Updating a block leaves the velocities and timings of the steps underneath it unchanged.
    for (int step = 4; step <= 7; ++step)
    {
        EXPECT_FLOAT_EQ (velocityAt (engine, step), 0.6f) << step;
        EXPECT_FLOAT_EQ (timingAt (engine, step), 0.0f) << step;
    }

    // Unknown ids change nothing.
    engine.updateGroupedBlock (4242, 2, 0.5f, 0.5f, -1.0f);
    engine.deleteGroupedBlock (4242);
    engine.ungroupBlock (4242);
    EXPECT_EQ (engine.getBlockManager().getBlocks().size(), 1u);

    reports.deliver();
    // The update to an unknown id posts no report, so only two BlockUpdated messages follow the
    // creation.
    EXPECT_EQ (reports.types, std::vector<int> ({ BlockMessage::BlockCreated, BlockMessage::BlockUpdated, BlockMessage::BlockUpdated }));
    // Four subdivisions with rotation and tension at zero fall on an even grid: k / 4.
    EXPECT_EQ (reports.lastPositions, std::vector<float> ({ 0.0f, 0.25f, 0.5f, 0.75f }));
    engine.setBlockMessageListener (nullptr);
}

TEST (GroupedBlocks, DeleteAndUngroupGiveTheStepsBack)
{
    LiveGrooveEditor engine;
    const int deleted = engine.createGroupedBlock ({ 4, 5, 6, 7 });
    const int ungrouped = engine.createGroupedBlock ({ 8, 9, 10, 11 });
    engine.updateGroupedBlock (deleted, 3, 0.4f, 0.1f, -1.0f);

    // Deleting the block leaves an alternating 0.7 / 0.5 accent with zero timing across its steps.
    engine.deleteGroupedBlock (deleted);
    const float accented[] = { 0.7f, 0.5f, 0.7f, 0.5f };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ (velocityAt (engine, 4 + k), accented[k]);
        EXPECT_FLOAT_EQ (timingAt (engine, 4 + k), 0.0f);
    }

    // Ungrouping sets every step in the run to 0.787, and afterwards neither the manager nor the
    // groove holds any block.
    engine.ungroupBlock (ungrouped);
    for (int step = 8; step <= 11; ++step)
        EXPECT_FLOAT_EQ (velocityAt (engine, step), 0.787f);
    EXPECT_TRUE (engine.getBlockManager().getBlocks().empty());
    EXPECT_TRUE (engine.getCurrentGroove()->getGroupedBlocks().empty());
}

TEST (GroupedBlocks, SubdivisionPositionsFollowTheCurveAndRotation)
{
    struct Case { int subdivisions; float tension; float rotation; int envelope; std::vector<float> expected; };
    const Case cases[] = {
        { 4, 0.0f, 0.25f, 0, { 0.25f, 0.5f, 0.75f, 0.0f } },
        { 4, 0.5f, 0.0f, 1, { 0.0f, 0.015625f, 0.125f, 0.421875f } },     // x^3
        { 4, -0.5f, 0.0f, 1, { 0.0f, 0.578125f, 0.875f, 0.984375f } },    // 1 - (1 - x)^3
        { 2, 1.0f, 0.0f, 4, { 0.0f, 0.9375f } },                          // 1 - (1 - x)^4
        { 2, 0.5f, 0.0f, 7, { 0.0f, 0.5f } },                             // unknown curve: straight
        { 0, 0.0f, 0.0f, 0, {} },
    };
    for (const auto& c : cases)
    {
        GroupedBlock block;
        block.subdivisions = c.subdivisions;
        block.tension = c.tension;
        block.rotation = c.rotation;
        block.envelopeType = c.envelope;
        const auto positions = LiveGrooveEditor::calculateSubdivisionPositions (block);
        ASSERT_EQ (positions.size(), c.expected.size());
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR (positions[i], c.expected[i], 1.0e-6) << "envelope " << c.envelope << " subdivision " << i;
    }
}
