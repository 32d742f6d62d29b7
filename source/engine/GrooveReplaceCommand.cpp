#include "engine/GrooveReplaceCommand.h"

#include "engine/LiveGrooveEditor.h"

GrooveReplaceCommand::GrooveReplaceCommand (LiveGrooveEditor& e, GrooveSnapshot grooveBefore, GrooveSnapshot grooveAfter,
                                            juce::String text)
    : engine (e), before (std::move (grooveBefore)), after (std::move (grooveAfter)), description (std::move (text))
{
}

bool GrooveReplaceCommand::perform()
{
    // Recording it finds the new groove already in place; only a redo has to bring it back.
    if (! performed)
        return performed = after.isValid();
    return after.isValid() && engine.restoreSnapshot (after);
}

bool GrooveReplaceCommand::undo() { return before.isValid() && engine.restoreSnapshot (before); }
