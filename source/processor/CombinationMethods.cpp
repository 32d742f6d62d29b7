/*
 * Combines two grooves step by step into a third using one of fourteen numbered methods.
 * combineGrooveSteps reads both grooves' velocity and timing vectors and normalises each step
 * through stepOf. It then either blends the two steps by weight (for mixing methods and unknown
 * ids) or copies one groove's step. The step to copy is chosen by a fixed pattern in
 * selectionSource or, for method 8, by the caller's coin. The method table gives each id its
 * display name and short tag.
 */
#include "processor/CombinationMethods.h"

#include "diagnostics/DiagnosticLog.h"

#include <cmath>

namespace Pulsekin
{
const std::vector<CombinationMethod>& combinationMethods()
{
    static const std::vector<CombinationMethod> methods {
        { 1, "Mix 50/50", "Mix" },           { 2, "Alternate", "Alt" },          { 3, "Alternate Bars", "Bar" },
        { 4, "6+2 Pattern", "6+2" },         { 5, "4+4 Pattern", "4+4" },        { 6, "A Dominant (75/25)", "A75" },
        { 7, "B Dominant (25/75)", "B75" },  { 8, "Random Mix", "Rnd" },         { 9, "4+2 Pattern", "Cmb" },
        { 10, "14+2 Pattern", "Cmb" },       { 11, "30+2 Pattern", "Cmb" },      { 12, "6+2 Alt Pattern", "Cmb" },
        { 13, "10+2 Pattern", "Cmb" },       { 14, "10+6 Pattern", "Cmb" },
    };
    return methods;
}

juce::String combinationNameTag (int methodId)
{
    for (const auto& method : combinationMethods())
        if (method.id == methodId)
            return method.nameTag;
    // Unknown ids get the same tag as methods 9 to 14.
    return "Cmb";
}

namespace
{
// Which groove a selection method takes step i from; nullopt-like -1 for mixing methods.
int selectionSource (int methodId, int i) // 0 = A, 1 = B, -1 = mix
{
    switch (methodId)
    {
        // Pairs of steps alternate: steps 0-1 come from A, 2-3 from B, 4-5 from A. The other cases
        // take the last steps of each cycle from B. For case 9, an i % 6 of 4 or 5 picks B, giving
        // four A steps and then two B steps.
        case 2:  return (i / 2) % 2 == 1 ? 1 : 0;
        case 3:  return i % 32 >= 16 ? 1 : 0;
        case 4:
        case 12: return i % 8 > 5 ? 1 : 0;
        case 5:  return i % 8 > 3 ? 1 : 0;
        case 9:  return i % 6 > 3 ? 1 : 0;
        case 10: return i % 16 > 13 ? 1 : 0;
        case 11: return i % 32 > 29 ? 1 : 0;
        case 13: return i % 12 > 9 ? 1 : 0;
        case 14: return i % 16 > 9 ? 1 : 0;
        default: return -1;
    }
}

struct StepValue
{
    float velocity;
    float timing;
};

// A step of a groove of `length` steps: its own values, 0.8/0 where its vectors are short,
// and silence beyond its length.
StepValue stepOf (const std::vector<float>& velocities, const std::vector<float>& timings, int length, int i)
{
    // Past the groove's own length a step is silent with no offset, so in mixing methods a shorter
    // groove pulls the blended velocities down.
    if (i >= length)
        return { 0.0f, 0.0f };
    const auto index = static_cast<size_t> (i);
    return { index < velocities.size() ? velocities[index] : 0.8f, index < timings.size() ? timings[index] : 0.0f };
}
} // namespace

void combineGrooveSteps (const GrooveTemplate& a, const GrooveTemplate& b, int methodId, GrooveTemplate& result,
                         double samplesPerSixteenth, const std::function<bool()>& coin)
{
    const int g = a.getTotalSteps();
    const int h = b.getTotalSteps();
    const int n = result.getTotalSteps();
    const auto aVelocities = a.getStepVelocities(), aTimings = a.getStepTimings();
    const auto bVelocities = b.getStepVelocities(), bTimings = b.getStepTimings();

    bool mixing = methodId == 1 || methodId == 6 || methodId == 7;
    const bool known = (methodId >= 1 && methodId <= 14);
    if (! known)
    {
        logLine ("TactwrightAudioProcessor::combineGrooves: Unknown method " + juce::String (methodId) + ", defaulting to SAMPLE-ACCURATE MIX");
        mixing = true;
    }
    const float weightA = methodId == 6 ? 0.75f : (methodId == 7 ? 0.25f : 0.5f);
    // A non-positive or non-finite step size falls back to 6000 samples. The value cancels out of
    // the timing average, so it does not change the result.
    const double samples = samplesPerSixteenth > 0.0 && std::isfinite (samplesPerSixteenth) ? samplesPerSixteenth : 6000.0;

    for (int i = 0; i < n; ++i)
    {
        const auto va = stepOf (aVelocities, aTimings, g, i);
        const auto vb = stepOf (bVelocities, bTimings, h, i);

        if (mixing)
        {
            const float weightB = 1.0f - weightA;
            // For example, method 6 with velocities 1.0 and 0.6 gives 0.75 + 0.15 = 0.9.
            result.setStepVelocity (i, va.velocity * weightA + vb.velocity * weightB);
            // Mixed in samples like the rest of the timing engine; the result is the weighted average.
            const double mixedSamples = va.timing * samples * weightA + vb.timing * samples * weightB;
            result.setStepTiming (i, static_cast<float> (mixedSamples / samples));
            continue;
        }

        // For method 8, coin is called once for every step. When the chosen groove is shorter than
        // step i, nothing is written and result keeps its existing value for that step.
        const bool fromB = methodId == 8 ? ! coin() : selectionSource (methodId, i) == 1;
        if (fromB && i < h)
        {
            result.setStepVelocity (i, vb.velocity);
            result.setStepTiming (i, vb.timing);
        }
        else if (! fromB && i < g)
        {
            result.setStepVelocity (i, va.velocity);
            result.setStepTiming (i, va.timing);
        }
    }
}
} // namespace Pulsekin
