#pragma once

#include <juce_data_structures/juce_data_structures.h>

// An undoable edit of the live groove. Commands never coalesce: each keeps its own old/new values.
class GrooveCommand : public juce::UndoableAction
{
public:
    enum class Type : int
    {
        StepChange = 0,
        Infectify = 4,
        DivisionChange = 5,
        GrooveReplace = 6
    };

    ~GrooveCommand() override = default;
    bool perform() override = 0;
    bool undo() override = 0;
    int getSizeInUnits() override { return 10; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }
    virtual juce::String getDescription() const = 0;
    virtual Type getCommandType() const = 0;
};
