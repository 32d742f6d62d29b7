/*
 * Checks that a newly constructed processor already holds the full factory template library and
 * velocity-pattern catalogue, and that a factory template loaded after prepareToPlay becomes the
 * live groove.
 */
#include "processor/TactwrightAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorStartUp, FillsTheLibraryAndTheVelocityPatterns)
{
    TactwrightAudioProcessor processor;
    auto& library = processor.getTemplateLibrary();

    EXPECT_EQ (library.getTemplateNames().size(), 75);
    EXPECT_EQ (library.getTemplateNamesInCategory ("Basic Patterns").size(), 4);
    EXPECT_EQ (library.getTemplateNamesInCategory ("12BitClassic").size(), 18);
    EXPECT_EQ (library.getTemplateNamesInCategory ("VintageSampler").size(), 5);
    // The processor's template list must equal the library's list, order included.
    EXPECT_EQ (processor.getAvailableTemplates(), library.getTemplateNames());

    ASSERT_NE (processor.getVelocityPatterns(), nullptr);
    EXPECT_EQ (processor.getVelocityPatterns()->getNumPatterns(), 92);
}

TEST (ProcessorStartUp, AFactoryGrooveLoadsIntoTheLiveGroove)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadTemplate ("NuclearDrumMachine6"));

    const auto* groove = processor.getCurrentGroove();
    ASSERT_NE (groove, nullptr);
    EXPECT_EQ (processor.getCurrentTemplateName(), "NuclearDrumMachine6");
    // Timings are compared as fractions of a step, so 9/24 expects step 1 to sit 0.375 of a step
    // late.
    EXPECT_NEAR (groove->getStepTiming (1), 9.0f / 24.0f, 1.0e-6);
    EXPECT_NEAR (groove->getStepTiming (2), 0.0f, 1.0e-6);
    // Velocities are normalised from the MIDI 0-127 range, so 110 becomes about 0.866.
    EXPECT_NEAR (groove->getStepVelocity (2), 110.0f / 127.0f, 1.0e-6);
}
