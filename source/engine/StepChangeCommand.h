#pragma once

#include "engine/GrooveCommand.h"

class LiveGrooveEditor;

// One step's velocity/timing change, written into the engine's current staging buffer.
class StepChangeCommand : public GrooveCommand
{
public:
    StepChangeCommand (LiveGrooveEditor& engine, int step, float oldVelocity, float oldTiming,
                       float newVelocity, float newTiming);

    bool perform() override;
    bool undo() override;
    juce::String getDescription() const override;
    Type getCommandType() const override { return Type::StepChange; }

private:
    bool write (float velocity, float timing);

    LiveGrooveEditor& engine;
    int step;
    float oldVelocity, oldTiming, newVelocity, newTiming;
};
