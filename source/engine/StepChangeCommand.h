#pragma once

#include "engine/GrooveCommand.h"

class GrooveTemplate;

class LiveGrooveEditor;

// One step's velocity/timing change, written into the engine's current staging buffer. It writes
// only into the grid it was recorded on: a step index on another grid is another place, so an undo
// or redo that finds another grid fails and the history ends there.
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

    struct Grid
    {
        int division = 0, stepsPerBar = 0, bars = 0;
        bool operator== (const Grid& other) const noexcept
        {
            return division == other.division && stepsPerBar == other.stepsPerBar && bars == other.bars;
        }
    };
    static Grid gridOf (const GrooveTemplate* groove);

    LiveGrooveEditor& engine;
    Grid recordedOn;
    int step;
    float oldVelocity, oldTiming, newVelocity, newTiming;
};
