/*
 * Pure functions that turn a step's baseline timing and velocity into the felt ones.
 * velocitySpreadOf is worked out once over all the baselines, and its result is then passed to
 * feltVelocity for each step.
 */
#include "groove/GrooveFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this a control is off: a knob left a hair from zero changes nothing.
constexpr float modulationThreshold = 0.001f;
} // namespace

namespace Pulsekin
{
float feltTiming (float baseTiming, int positionInBar, bool audible, float swing, float magnetism) noexcept
{
    // A non-finite control counts as off, so a NaN from a host cannot turn every timing into NaN.
    if (! std::isfinite (swing))
        swing = 0.0f;
    if (! std::isfinite (magnetism))
        magnetism = 0.0f;

    float t = baseTiming;
    // Odd positions are the steps between the even ones. A swing of 1 moves them a quarter step
    // later, so 0.1 becomes 0.35.
    if (std::abs (swing) > modulationThreshold && positionInBar % 2 == 1)
        t += swing * 0.25f;

    if (std::abs (magnetism) > modulationThreshold && audible)
    {
        // Positive magnetism moves positions 1 and 3 of each group of four toward position 2, by
        // 0.15 step each. Negative magnetism moves them away from it.
        if (positionInBar % 4 == 1)
            t += magnetism * 0.15f;
        else if (positionInBar % 4 == 3)
            t -= magnetism * 0.15f;
    }
    // The clamp keeps every timing within half a step of its grid line.
    return std::clamp (t, -0.49f, 0.49f);
}

VelocitySpread velocitySpreadOf (const std::vector<float>& baseVelocities) noexcept
{
    VelocitySpread spread;
    for (const float b : baseVelocities)
    {
        // Silent steps do not shape the spread. With none sounding, any stays false and minimum
        // stays above maximum.
        if (b > 0.0f)
        {
            spread.any = true;
            spread.minimum = std::min (spread.minimum, b);
            spread.maximum = std::max (spread.maximum, b);
        }
    }
    return spread;
}

float feltVelocity (float baseVelocity, const VelocitySpread& spread, float depth, SilentSteps silent) noexcept
{
    if (silent == SilentSteps::keep && baseVelocity <= 0.0f)
        return 0.0f;

    // Velocities all alike have no spread to scale: the depth scales them instead.
    const float range = spread.maximum - spread.minimum;
    // Example: a spread of 0.4 to 0.8, depth 0.5 and a base of 0.8 give ((1 - 0.5) * 0.5 + 0.5) *
    // 0.4 + 0.4 = 0.7.
    const float scaled = range < 0.01f ? baseVelocity * depth
                                       : (((baseVelocity - spread.minimum) / range - 0.5f) * depth + 0.5f) * range + spread.minimum;
    return std::clamp (scaled, 0.0f, 1.0f);
}
} // namespace Pulsekin
