/*
 * Undoes and redoes a division change by copying the stored before or after groove into the
 * engine's staging buffer.
 */
#include "engine/DivisionChangeCommand.h"

#include "engine/GrooveStepsCopy.h"
#include "engine/LiveGrooveEditor.h"
#include "groove/TimingDivision.h"

DivisionChangeCommand::DivisionChangeCommand (LiveGrooveEditor& e, std::unique_ptr<GrooveTemplate> grooveBefore,
                                              std::unique_ptr<GrooveTemplate> grooveAfter)
    : engine (e), before (std::move (grooveBefore)), after (std::move (grooveAfter))
{
}

bool DivisionChangeCommand::restore (const GrooveTemplate& groove)
{
    auto* staging = engine.getStagingGroove();
    if (staging == nullptr)
        return false;
    copyGrooveSteps (groove, *staging);
    // The active step count is not set by copyGrooveSteps, so it is carried over here.
    staging->setActiveStepCount (groove.getActiveStepCount());
    return true;
}

bool DivisionChangeCommand::perform() { return after != nullptr && restore (*after); }
bool DivisionChangeCommand::undo() { return before != nullptr && restore (*before); }

juce::String DivisionChangeCommand::getDescription() const
{
    // With no after groove, the description falls back to sixteenths.
    return "Change Timing Division to " + Pulsekin::displayNameFor (after != nullptr ? after->getTimingDivision() : Pulsekin::TimingDivision::Sixteenths);
}
