/*
 * Turns a grouped block into playable events: each subdivision's even position k/count is bent by
 * tension through its envelope curve, rotated and wrapped, given a velocity from the fade ramp,
 * and a duration reaching to the next position in time order, scaled by block length and gate. The
 * vectors passed in are cleared and refilled, so a caller can reuse their storage; the short
 * overload allocates its own and sets no count limit.
 */
#include "groove/BlockSubdivision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A logistic curve rescaled so 0 maps to 0 and 1 to 1; steepness runs from 2 at amount 0 to 20 at
// amount 1.
double envelopeThreeSigmoidCurve (double x, double amount)
{
    const double steepness = 18.0 * amount + 2.0;
    const auto sigma = [steepness] (double u) { return 1.0 / (1.0 + std::exp (-steepness * (u - 0.5))); };
    const double low = sigma (0.0);
    const double high = sigma (1.0);
    return (sigma (x) - low) / (high - low);
}

// Wrapped into 0..1 and capped at 0.999, so no event starts exactly at the block's end; NaN falls
// back to 0.
double rotatePosition (double x, float rotation)
{
    double r = std::fmod (x + static_cast<double> (rotation), 1.0);
    if (r < 0.0)
        r += 1.0;
    if (r < 0.0 || ! std::isfinite (r))
        r = 0.0;
    return std::min (r, 0.999);
}

// Positive fade ramps down from 1, negative ramps up toward it; progress stops one step short of
// 1. Fade 100 over four events gives 1, 0.75, 0.5, 0.25; fade -100 gives 0, 0.25, 0.5, 0.75.
double fadeFactor (float fade, int index, int count)
{
    if (std::abs (fade) <= 0.001f)
        return 1.0;

    const double progress = static_cast<double> (index) / static_cast<double> (count);
    const double amount = std::abs (static_cast<double> (fade)) / 100.0;
    if (fade > 0.0f)
        return 1.0 - amount * progress;
    return 1.0 - amount + amount * progress;
}
} // namespace

double shapeSubdivisionPosition (float rawPosition, float tension, int envelopeType)
{
    const double x = rawPosition;
    const double a = std::abs (static_cast<double> (tension));
    // The negated test also returns a NaN tension unshaped.
    if (! (a > 0.001))
        return x;

    const bool positive = tension > 0.0f;
    const auto curve = [x, positive] (double power)
    {
        return positive ? std::pow (x, power) : 1.0 - std::pow (1.0 - x, power);
    };

    switch (envelopeType)
    {
        case 0: return curve (0.5 * a + 1.0);
        case 1: return curve (4.0 * a + 1.0);
        case 2: return curve (1.0 / (2.0 * a + 1.0));
        case 3:
        {
            const double s = envelopeThreeSigmoidCurve (x, a);
            const double y = positive ? s : 1.0 - s + x;
            return std::clamp (y, 0.0, 1.0);
        }
        case 4:
            return positive ? 1.0 - std::pow (1.0 - x, 4.0 * a + 1.0)
                            : std::pow (x, 1.0 / (4.0 * a + 1.0));
        default: return curve (2.0 * a + 1.0);
    }
}

void computeBlockSubdivisionEvents (const GroupedBlock& block,
                                    double blockLength,
                                    std::vector<BlockSubdivisionEvent>& events,
                                    std::vector<double>& sortedPositions,
                                    int maxCount,
                                    double minimumDuration)
{
    events.clear();
    sortedPositions.clear();

    int count = block.subdivisions;
    if (block.envelopeType == 4 && count > 128)
        count = 128;
    count = std::min (count, maxCount);
    if (count <= 0)
        return;

    for (int k = 0; k < count; ++k)
    {
        const float raw = static_cast<float> (k) / static_cast<float> (count);
        const double position = rotatePosition (shapeSubdivisionPosition (raw, block.tension, block.envelopeType),
                                                block.rotation);
        events.push_back ({ position, 0.0f, 0.0, k });
        sortedPositions.push_back (position);
    }

    std::sort (sortedPositions.begin(), sortedPositions.end());

    const double gateFraction = std::clamp (static_cast<double> (block.gate) / 100.0, 0.1, 1.0);

    for (auto& event : events)
    {
        event.velocity = static_cast<float> (fadeFactor (block.fade, event.index, count) * block.velocity);

        // The first sorted position within 0.0001 of this one (a binary search: playback runs this
        // for every subdivision of every block in every processing block).
        auto match = std::lower_bound (sortedPositions.begin(), sortedPositions.end(), event.position - 0.0001);
        // With equal positions, lower_bound finds the first of them, so its next entry is the
        // duplicate itself and the gap is zero, leaving minimumDuration.
        if (match != sortedPositions.end() && std::abs (*match - event.position) > 0.0001)
            match = sortedPositions.end();
        double next = 1.0;
        if (match != sortedPositions.end() && std::next (match) != sortedPositions.end())
            next = *std::next (match);

        // The latest position runs to the block's end at 1.0. Durations are in blockLength's
        // units: positions 0 and 0.5 with length 4 and gate 50 give 0.5 × 4 × 0.5 = 1.0.
        event.duration = std::max (minimumDuration, (next - event.position) * blockLength * gateFraction);
    }
}

std::vector<BlockSubdivisionEvent> computeBlockSubdivisionEvents (const GroupedBlock& block, double blockLength)
{
    std::vector<BlockSubdivisionEvent> events;
    std::vector<double> sorted;
    computeBlockSubdivisionEvents (block, blockLength, events, sorted, std::numeric_limits<int>::max());
    return events;
}
