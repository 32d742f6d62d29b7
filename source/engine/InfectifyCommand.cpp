#include "engine/InfectifyCommand.h"

#include "diagnostics/DiagnosticLog.h"
#include "engine/LiveGrooveEditor.h"

namespace
{
// Grid and division first (together: playback takes its grid from the division, so restoring one
// without the other would lay the steps on the wrong grid), then every step and its baselines, so
// live parameters re-applied afterwards start from exactly the copied feel.
void copyGrooveSteps (const GrooveTemplate& from, GrooveTemplate& to)
{
    to.setTimingDivision (from.getTimingDivision());
    to.setNumSteps (from.getNumSteps());
    to.setNumBars (from.getNumBars());

    const auto velocities = from.getStepVelocities();
    const auto timings = from.getStepTimings();
    const auto baseTimings = from.getUnmodulatedTimings();
    const auto baseVelocities = from.getUnmodulatedVelocities();
    const int total = to.getTotalSteps();
    for (int step = 0; step < total; ++step)
    {
        const auto i = static_cast<size_t> (step);
        to.setStepVelocity (step, i < velocities.size() ? velocities[i] : 0.8f);
        to.setStepTimingResizing (step, i < timings.size() ? timings[i] : 0.0f); // the full +-0.49 of live edits
        if (i < baseTimings.size())
            to.setUnmodulatedTiming (step, baseTimings[i]);
        if (i < baseVelocities.size())
            to.setUnmodulatedVelocity (step, baseVelocities[i]);
    }
}
} // namespace

InfectifyCommand::InfectifyCommand (LiveGrooveEditor& e, std::unique_ptr<GrooveTemplate> groovesBefore, float swingSigma, float intensityUsed)
    : engine (e),
      before (std::move (groovesBefore)),
      swingSigmaSamples (static_cast<int> (swingSigma)),
      swingRangeSamples (static_cast<int> (swingSigma * 3.0f)),
      intensity (intensityUsed)
{
}

bool InfectifyCommand::perform()
{
    auto* staging = engine.getStagingGroove();
    if (staging == nullptr || before == nullptr)
        return false;

    if (after == nullptr)
    {
        // First perform: the press has just transformed the groove; keep the result for redo.
        after = std::make_unique<GrooveTemplate>();
        after->assignWhole (*staging);
    }
    else
    {
        copyGrooveSteps (*after, *staging);
    }
    Pulsekin::logLine ("InfectifyCommand: Execute completed");
    return true;
}

bool InfectifyCommand::undo()
{
    auto* staging = engine.getStagingGroove();
    if (staging == nullptr || before == nullptr)
        return false;

    copyGrooveSteps (*before, *staging);
    Pulsekin::logLine ("InfectifyCommand: Undoing Infectify transformation");
    return true;
}

juce::String InfectifyCommand::getDescription() const
{
    return "Infectify Groove (" + juce::String (swingSigmaSamples) + "-" + juce::String (swingRangeSamples) + " samples, "
           + juce::String (intensity * 100.0f, 1) + "% intensity)";
}
