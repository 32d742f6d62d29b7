/*
 * Maps timing division ids to a display name and a steps-per-bar count through one table indexed
 * by id. Ids outside 1 to 28 fall back to row 0, which matches Sixteenths.
 */
#include "groove/TimingDivision.h"

namespace Pulsekin
{
namespace
{
struct DivisionInfo
{
    const char* name;
    int stepsPerBar;
};

// Indexed by division id; entry 0 is the fallback used for unknown ids.
constexpr DivisionInfo divisionTable[] = {
    { "1/16 Notes", 16 },
    { "1/4 Notes", 4 },
    { "1/8 Notes", 8 },
    { "1/16 Notes", 16 },
    { "1/32 Notes", 32 },
    { "1/64 Notes", 64 },
    { "1/4 Triplets", 6 },
    { "1/8 Triplets", 12 },
    { "1/16 Triplets", 24 },
    { "1/32 Triplets", 48 },
    { "1/4 Quintuplets (5)", 5 },
    { "1/8 Quintuplets (5)", 10 },
    { "1/16 Quintuplets (5)", 20 },
    { "1/4 Septuplets (7)", 7 },
    { "1/8 Septuplets (7)", 14 },
    { "1/16 Septuplets (7)", 28 },
    { "1/4 Nonuplets (9)", 9 },
    { "1/8 Nonuplets (9)", 18 },
    { "1/16 Nonuplets (9)", 36 },
    { "11 per Bar", 11 },
    { "13 per Bar", 13 },
    { "15 per Bar", 15 },
    { "17 per Bar", 17 },
    { "19 per Bar", 19 },
    { "23 per Bar", 23 },
    { "5:4 Polyrhythm", 20 },
    { "7:4 Polyrhythm", 28 },
    { "3:2 Polyrhythm", 12 },
    { "4:3 Polyrhythm", 16 },
};

// The table must hold one more row than the last id, so that infoFor can index it by id directly.
static_assert (sizeof (divisionTable) / sizeof (divisionTable[0]) == lastTimingDivisionId + 1);

const DivisionInfo& infoFor (int id) noexcept
{
    // Negative ids, 0 and ids above 28 all return row 0.
    if (id < firstTimingDivisionId || id > lastTimingDivisionId)
        return divisionTable[0];
    return divisionTable[id];
}
} // namespace

int stepsPerBarFor (int divisionId) noexcept { return infoFor (divisionId).stepsPerBar; }
int stepsPerBarFor (TimingDivision division) noexcept { return stepsPerBarFor (static_cast<int> (division)); }

int divisionForStepsPerBar (int stepsPerBar) noexcept
{
    // Returns the lowest matching id. For example, 16 gives 3 rather than 28, and 20 gives 12
    // rather than 25. Row 0 is never matched, and a count no row has, such as 3, returns 0.
    for (int id = firstTimingDivisionId; id <= lastTimingDivisionId; ++id)
        if (divisionTable[id].stepsPerBar == stepsPerBar)
            return id;
    return 0;
}

juce::String displayNameFor (int divisionId) { return infoFor (divisionId).name; }
juce::String displayNameFor (TimingDivision division) { return displayNameFor (static_cast<int> (division)); }

} // namespace Pulsekin
