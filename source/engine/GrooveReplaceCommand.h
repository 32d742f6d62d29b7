#pragma once

#include "engine/GrooveCommand.h"
#include "engine/GrooveSnapshot.h"

class LiveGrooveEditor;

// A whole new groove in the undo history: a load, a combination, a velocity pattern. Undo gives
// back the groove as it was, edits and feel included; redo the new one. Later step edits are
// recorded on the new groove, so no edit is ever replayed into a groove it was not made on.
class GrooveReplaceCommand : public GrooveCommand
{
public:
    // Both are taken around the change, which has already been made.
    GrooveReplaceCommand (LiveGrooveEditor& engine, GrooveSnapshot before, GrooveSnapshot after, juce::String description);

    bool perform() override;
    bool undo() override;
    juce::String getDescription() const override { return description; }
    Type getCommandType() const override { return Type::GrooveReplace; }

private:
    LiveGrooveEditor& engine;
    GrooveSnapshot before, after;
    juce::String description;
    bool performed = false;
};
