/*
 * Sets the division, steps per bar and bars first, so the target's total step count matches the
 * source before any step is written.
 */
#include "engine/GrooveStepsCopy.h"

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
        // Steps past the end of the source's arrays get velocity 0.8 and timing 0, and their
        // baselines keep the target's old values.
        to.setStepVelocity (step, i < velocities.size() ? velocities[i] : 0.8f);
        to.setStepTimingResizing (step, i < timings.size() ? timings[i] : 0.0f); // the full +-0.49 of live edits
        if (i < baseTimings.size())
            to.setUnmodulatedTiming (step, baseTimings[i]);
        if (i < baseVelocities.size())
            to.setUnmodulatedVelocity (step, baseVelocities[i]);
    }
}
