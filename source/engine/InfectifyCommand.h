#pragma once

#include "engine/GrooveCommand.h"
#include "groove/GrooveTemplate.h"

#include <memory>

class LiveGrooveEditor;

// One Infectify press in the undo history. Undo writes back the groove from before the press;
// redo writes back the humanised groove, captured when the command is first performed.
class InfectifyCommand : public GrooveCommand
{
public:
    InfectifyCommand (LiveGrooveEditor& engine, std::unique_ptr<GrooveTemplate> before, float swingSigma, float intensity);

    bool perform() override;
    bool undo() override;
    juce::String getDescription() const override;
    Type getCommandType() const override { return Type::Infectify; }

private:
    LiveGrooveEditor& engine;
    std::unique_ptr<GrooveTemplate> before;
    std::unique_ptr<GrooveTemplate> after;
    int swingSigmaSamples;
    int swingRangeSamples;
    float intensity;
};
