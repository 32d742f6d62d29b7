/*
 * Tests for the double-buffered groove holder, in which readers take the active template and
 * writers edit the staging one until publish() swaps them. After a swap, the buffer that was
 * active becomes the new staging copy and is refreshed from the newly published one, including its
 * step count.
 */
#include "engine/GrooveTemplateManager.h"

#include <gtest/gtest.h>


TEST (GrooveTemplateManager, StartsWithBufferAActiveAndBStaging)
{
    // A new manager holds two separate templates with the same 64-step default, so neither buffer
    // starts empty.
    GrooveTemplateManager manager;
    auto* active = manager.getActiveForReading();
    auto* staging = manager.getStagingForWriting();
    ASSERT_NE (active, nullptr);
    ASSERT_NE (staging, nullptr);
    EXPECT_NE (active, staging);
    for (auto* groove : { active, staging })
    {
        EXPECT_EQ (groove->getTotalSteps(), 64);
        EXPECT_EQ (groove->getActiveStepCount(), 64);
        EXPECT_TRUE (groove->isValid());
    }
}

TEST (GrooveTemplateManager, PublishSwapsBuffersAndRefreshesTheNewStaging)
{
    GrooveTemplateManager manager;
    auto* a = manager.getActiveForReading();
    auto* b = manager.getStagingForWriting();
    b->setStepVelocity (3, 0.2f);
    b->setTimingDivision (8);

    // publish() swaps the two pointers rather than copying, so the same objects change roles.
    ASSERT_TRUE (manager.publish());
    EXPECT_EQ (manager.getActiveForReading(), b);
    EXPECT_EQ (manager.getStagingForWriting(), a);
    // The old active buffer, now staging, is overwritten with b's contents, including the division
    // that gives 96 total steps.
    EXPECT_FLOAT_EQ (a->getStepVelocity (3), 0.2f);
    EXPECT_EQ (a->getTimingDivision(), b->getTimingDivision());
    EXPECT_EQ (a->getStepVelocities(), b->getStepVelocities());
    EXPECT_EQ (a->getTotalSteps(), 96);
}

TEST (GrooveTemplateManager, PublishCarriesDimensionChangesToBothBuffers)
{
    GrooveTemplateManager manager;
    auto* a = manager.getActiveForReading();
    auto* b = manager.getStagingForWriting();

    GrooveTemplate oneBar;
    oneBar.setNumBars (1);
    *b = oneBar;
    ASSERT_TRUE (manager.publish());
    EXPECT_EQ (manager.getActiveForReading(), b);
    EXPECT_EQ (manager.getAnyAvailableGroove(), b);
    // The copy resizes the new staging buffer: a shrinks from 64 to 16 steps to match the one-bar
    // template.
    EXPECT_EQ (a->getTotalSteps(), 16);
    EXPECT_EQ (a->getStepVelocities().size(), 16u);
}
