#pragma once

#include <vector>

// The three feel controls and how they shape a groove's steps. The message thread bakes them into
// the groove it publishes; the audio thread applies the same functions itself when a host moves a
// control within a block, so automation is heard where the host puts it, even in an offline render.
struct GrooveFeel
{
    float swing = 0.0f;         // -1...1: odd steps rushed or delayed by up to a quarter step
    float velocityDepth = 1.0f; // 0...2: the spread of the velocities around their middle
    float magnetism = 0.0f;     // -1...1: audible odd steps drawn toward the downbeats or the upbeats

    // Differences a float round trip through a host's normalised value can make are no change.
    // Inline: the audio thread asks every block.
    bool sameTimingAs (const GrooveFeel& other) const noexcept;
    bool sameVelocityAs (const GrooveFeel& other) const noexcept;
};

namespace Pulsekin
{
// Two values of one feel control that a float round trip through a host's normalised value can
// tell apart are still the same.
inline bool sameFeelValue (float a, float b) noexcept
{
    constexpr float sameValueTolerance = 1.0e-5f;
    const float difference = a - b;
    return difference <= sameValueTolerance && difference >= -sameValueTolerance;
}

// A step's timing under swing and magnetism, from the timing it has without them.
float feltTiming (float baseTiming, int positionInBar, bool audible, float swing, float magnetism) noexcept;

// The loudest and softest sounding velocities the depth spreads around.
struct VelocitySpread
{
    float minimum = 1.0f;
    float maximum = 0.0f;
    bool any = false;
};
VelocitySpread velocitySpreadOf (const std::vector<float>& baseVelocities) noexcept;
// A step's velocity under the depth, from the velocity it has at 100 %. The knob spreads every
// step, silent ones too (at 0 % a groove plays at one level); a groove loaded under the knob keeps
// its silent steps silent.
enum class SilentSteps { spread, keep };
float feltVelocity (float baseVelocity, const VelocitySpread& spread, float depth, SilentSteps silent) noexcept;
} // namespace Pulsekin

inline bool GrooveFeel::sameTimingAs (const GrooveFeel& other) const noexcept
{
    return Pulsekin::sameFeelValue (swing, other.swing) && Pulsekin::sameFeelValue (magnetism, other.magnetism);
}

inline bool GrooveFeel::sameVelocityAs (const GrooveFeel& other) const noexcept
{
    return Pulsekin::sameFeelValue (velocityDepth, other.velocityDepth);
}
