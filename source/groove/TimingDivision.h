#pragma once

#include <juce_core/juce_core.h>

namespace Pulsekin
{

// Stored and transmitted as its integer value; values outside the table behave as Sixteenths.
enum class TimingDivision : int
{
    Quarters = 1,
    Eighths = 2,
    Sixteenths = 3,
    ThirtySeconds = 4,
    SixtyFourths = 5,
    QuarterTriplets = 6,
    EighthTriplets = 7,
    SixteenthTriplets = 8,
    ThirtySecondTriplets = 9,
    QuarterQuintuplets = 10,
    EighthQuintuplets = 11,
    SixteenthQuintuplets = 12,
    QuarterSeptuplets = 13,
    EighthSeptuplets = 14,
    SixteenthSeptuplets = 15,
    QuarterNonuplets = 16,
    EighthNonuplets = 17,
    SixteenthNonuplets = 18,
    ElevenPerBar = 19,
    ThirteenPerBar = 20,
    FifteenPerBar = 21,
    SeventeenPerBar = 22,
    NineteenPerBar = 23,
    TwentyThreePerBar = 24,
    Polyrhythm5to4 = 25,
    Polyrhythm7to4 = 26,
    Polyrhythm3to2 = 27,
    Polyrhythm4to3 = 28
};

int stepsPerBarFor (TimingDivision division) noexcept;
int stepsPerBarFor (int divisionId) noexcept;

// The first division whose grid has this many steps per bar (divisions sharing a grid play
// alike), or 0 when none has.
int divisionForStepsPerBar (int stepsPerBar) noexcept;

juce::String displayNameFor (TimingDivision division);
juce::String displayNameFor (int divisionId);

inline constexpr int firstTimingDivisionId = 1;
inline constexpr int lastTimingDivisionId = 28;

} // namespace Pulsekin
