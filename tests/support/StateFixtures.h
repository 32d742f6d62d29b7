#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

// A custom-groove "TactwrightState" as a host hands it back: the dimensions as given, 64 step
// pairs from stepValue (velocity, timing), and hasCustomGroove set. Callers add what else they need.
juce::XmlElement customGrooveState (int stepsPerBar, int bars, int totalSteps, int activeSteps,
                                    const std::function<std::pair<double, double> (int)>& stepValue);

// The state in JUCE's binary state layout.
juce::MemoryBlock stateBlockOf (const juce::XmlElement& state);
