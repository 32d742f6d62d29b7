#pragma once

#include "engine/GrooveCommand.h"
#include "groove/GrooveTemplate.h"

#include <memory>

class LiveGrooveEditor;

// A change of the grid's timing division in the undo history. A step index means another place
// on another grid, so the change itself must be undoable: undo brings the old grid back with its
// steps and active count, redo the new one, and recording it ends any redo the old grid had.
class DivisionChangeCommand : public GrooveCommand
{
public:
    // Both grooves are whole copies taken around the change, which has already been made.
    DivisionChangeCommand (LiveGrooveEditor& engine, std::unique_ptr<GrooveTemplate> before, std::unique_ptr<GrooveTemplate> after);

    bool perform() override;
    bool undo() override;
    juce::String getDescription() const override;
    Type getCommandType() const override { return Type::DivisionChange; }

private:
    bool restore (const GrooveTemplate& groove);

    LiveGrooveEditor& engine;
    std::unique_ptr<GrooveTemplate> before, after;
};
