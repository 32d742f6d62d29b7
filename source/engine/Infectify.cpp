// Infectify: one-press humanisation. Steps move by small random amounts chosen by where they sit
// in the bar, velocities vary a little, and every change is softly limited by a tanh curve.

#include "engine/LiveGrooveEditor.h"

#include "engine/InfectifyCommand.h"

#include <algorithm>
#include <cmath>

namespace
{
// A normal draw; "fails" (nothing drawn) when the spread is not a usable positive number.
bool drawNormal (std::mt19937& generator, double sigma, double& out)
{
    if (! (sigma > 0.0) || ! std::isfinite (sigma))
        return false;
    std::normal_distribution<double> normal (0.0, sigma);
    out = normal (generator);
    return std::isfinite (out);
}

// tanh never reaches its limit, but in single precision tanh(16) x limit rounds onto it: keep the
// stored timing strictly inside, as the soft limit promises.
float softLimit (double value, double limit)
{
    const auto limited = static_cast<float> (std::tanh (value / limit) * limit);
    const auto bound = static_cast<float> (limit);
    return std::abs (limited) >= bound ? std::nextafter (limited, 0.0f) : limited;
}
} // namespace

void LiveGrooveEditor::applyEnhancedInfectify (float swingSigma, float downbeatSigma, float upbeatSigma,
                                               float downbeatProbability, float upbeatProbability,
                                               float velocityVariation, float intensity)
{
    std::random_device device;
    std::mt19937 generator (device());
    applyInfectify (generator, swingSigma, downbeatSigma, upbeatSigma, downbeatProbability, upbeatProbability,
                    velocityVariation, intensity);
}

void LiveGrooveEditor::applyEnhancedInfectifyWithSeed (std::uint32_t seed, float swingSigma, float downbeatSigma,
                                                       float upbeatSigma, float downbeatProbability,
                                                       float upbeatProbability, float velocityVariation, float intensity)
{
    std::mt19937 generator (seed);
    applyInfectify (generator, swingSigma, downbeatSigma, upbeatSigma, downbeatProbability, upbeatProbability,
                    velocityVariation, intensity);
}

void LiveGrooveEditor::applyInfectify (std::mt19937& generator, float swingSigma, float downbeatSigma, float upbeatSigma,
                                       float downbeatProbability, float upbeatProbability, float velocityVariation,
                                       float intensity)
{
    const juce::ScopedLock l (editorLock);
    auto* groove = getStagingGroove();
    if (groove == nullptr)
        return;

    auto before = std::make_unique<GrooveTemplate>();
    before->assignWhole (*groove);

    const int stepsPerBar = groove->getNumSteps();
    const int total = groove->getTotalSteps();
    // Samples per step at the 120 BPM reference, in single precision like the knob values.
    const float samplesPerStep = static_cast<float> (sampleRate.load()) * 60.0f / 120.0f * 4.0f / static_cast<float> (stepsPerBar);
    const double p = samplesPerStep;
    const auto uniform = [&generator] { return std::generate_canonical<double, 53> (generator); };

    for (int j = 0; j < total; ++j)
    {
        const float v = groove->getStepVelocity (j);
        if (v <= 0.01f)
            continue;

        const int o = j % stepsPerBar;
        const double w = groove->getStepTiming (j);
        double e = 0.0;

        if (o % 4 == 0 && o % 16 != 0)
        {
            if (upbeatProbability > uniform() && drawNormal (generator, upbeatSigma / p, e))
                groove->setStepTiming (j, softLimit (e * intensity + w, 5.0 * upbeatSigma / p));
        }
        else if (o % 16 == 0)
        {
            if (downbeatProbability > uniform() && drawNormal (generator, downbeatSigma / p, e))
            {
                if (e > 0.0)
                    e *= 0.2; // bar starts rush more than they drag
                groove->setStepTiming (j, softLimit (e * intensity + w, 5.0 * downbeatSigma / p));
            }
        }
        else if (o % 2 == 1)
        {
            if (drawNormal (generator, swingSigma / p, e))
            {
                const double range = 3.0 * swingSigma / p;
                e = std::clamp (e, -range, range) * intensity;
                groove->setStepTiming (j, softLimit (e + w, 5.0 * swingSigma / p));
            }
        }

        if (velocityVariation > 0.0f && drawNormal (generator, velocityVariation / 3.0, e))
        {
            const double change = std::clamp (e, -static_cast<double> (velocityVariation), static_cast<double> (velocityVariation)) * intensity;
            groove->setStepVelocity (j, static_cast<float> (std::clamp (v + change, 0.1, 1.0)));
        }
    }

    // The result becomes the baseline the feel knobs work from; the command keeps it for redo.
    groove->saveUnmodulatedTimings();
    endAction();
    undoManager.perform (new InfectifyCommand (*this, std::move (before), swingSigma, intensity));
    endAction();
    applyLiveParameters();
    publish();
    notifyGrooveModified();
}
