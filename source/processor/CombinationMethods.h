#pragma once

#include "groove/GrooveTemplate.h"

#include <functional>
#include <vector>

namespace Pulsekin
{
struct CombinationMethod
{
    int id;
    const char* displayName;
    const char* nameTag;
};

// The fourteen ways of combining two grooves, in id order (ids 1-14).
const std::vector<CombinationMethod>& combinationMethods();
juce::String combinationNameTag (int methodId);

// Writes the combination of a and b into result, which starts as a copy of a. Selection methods
// take whole steps from one groove; mixing methods (1, 6, 7 and unknown ids) blend both.
// coin decides method 8 per step: true takes the step from a.
void combineGrooveSteps (const GrooveTemplate& a, const GrooveTemplate& b, int methodId, GrooveTemplate& result,
                         double samplesPerSixteenth, const std::function<bool()>& coin);
} // namespace Pulsekin
