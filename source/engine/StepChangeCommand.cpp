/*
 * Undoable edit of one step's velocity and timing that remembers the grid (division, steps per
 * bar, bars) it was made on. Perform and undo both go through write, which fails when there is no
 * staging groove or its grid no longer matches, so a step index is never written onto another
 * grid. When the groove keeps unmodulated velocities and no velocity pattern owns them, the edited
 * velocity also becomes that step's baseline.
 */
#include "engine/StepChangeCommand.h"

#include "engine/LiveGrooveEditor.h"

StepChangeCommand::StepChangeCommand (LiveGrooveEditor& engineToEdit, int stepIndex, float oldV, float oldT,
                                      float newV, float newT)
    : engine (engineToEdit),
      recordedOn (gridOf (engineToEdit.getStagingGroove())),
      step (stepIndex), oldVelocity (oldV), oldTiming (oldT), newVelocity (newV), newTiming (newT)
{
}

StepChangeCommand::Grid StepChangeCommand::gridOf (const GrooveTemplate* groove)
{
    if (groove == nullptr)
        return {};
    return { static_cast<int> (groove->getTimingDivision()), groove->getNumSteps(), groove->getNumBars() };
}

bool StepChangeCommand::write (float velocity, float timing)
{
    auto* groove = engine.getStagingGroove();
    if (groove == nullptr || ! (gridOf (groove) == recordedOn))
        return false;

    groove->setStep (step, velocity, timing);
    // An edited velocity is the new base for velocity depth; otherwise the next turn of the depth
    // knob would wipe the edit.
    if (groove->hasValidUnmodulatedVelocities() && ! groove->hasVelocityPattern())
        groove->setUnmodulatedVelocity (step, velocity);
    return true;
}

bool StepChangeCommand::perform() { return write (newVelocity, newTiming); }
bool StepChangeCommand::undo() { return write (oldVelocity, oldTiming); }

juce::String StepChangeCommand::getDescription() const
{
    return "Change Step " + juce::String (step) + " Properties";
}
