#pragma once

#include "groove/GrooveTemplate.h"

#include <juce_core/juce_core.h>

#include <memory>

// The live groove as a user has it at one moment: every step with its baselines and grouped
// blocks, the feel knobs that shaped it, and what its owner calls it. Taken and restored on the
// message thread; a restore is heard exactly as the groove was.
struct GrooveSnapshot
{
    std::shared_ptr<const GrooveTemplate> groove;
    float swing = 0.0f;
    float velocityDepth = 1.0f;
    float magnetism = 0.0f;

    // The owner's bookkeeping, given back with the groove.
    juce::String templateName;
    juce::String velocityPattern;
    bool custom = false;

    bool isValid() const noexcept { return groove != nullptr; }
};
