#pragma once

#include <juce_core/juce_core.h>

// The catalogue of named velocity patterns laid over a groove.
class VelocityPatterns
{
public:
    float getDepth() const noexcept { return depth; }
    void setDepth (float newDepth) noexcept { depth = juce::jlimit (0.0f, 1.0f, newDepth); }

    const juce::String& getCurrentPattern() const noexcept { return currentPattern; }
    void setCurrentPattern (const juce::String& id) { currentPattern = id; }

private:
    float depth = 1.0f;
    juce::String currentPattern { "None" };
};
