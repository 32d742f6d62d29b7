/*
 * Records one Infectify press as an undoable command: it holds the groove from before the press
 * and, once performed, the groove from after it. Undo writes the before-groove's steps into the
 * editor's staging buffer, and redo writes the after-groove's steps there. Both refuse to run when
 * there is no staging buffer or no before-groove.
 */
#include "engine/InfectifyCommand.h"

#include "diagnostics/DiagnosticLog.h"
#include "engine/GrooveStepsCopy.h"
#include "engine/LiveGrooveEditor.h"


InfectifyCommand::InfectifyCommand (LiveGrooveEditor& e, std::unique_ptr<GrooveTemplate> groovesBefore, float swingSigma, float intensityUsed)
    : engine (e),
      before (std::move (groovesBefore)),
      swingSigmaSamples (static_cast<int> (swingSigma)),
      swingRangeSamples (static_cast<int> (swingSigma * 3.0f)),
      intensity (intensityUsed)
{
}

bool InfectifyCommand::perform()
{
    auto* staging = engine.getStagingGroove();
    if (staging == nullptr || before == nullptr)
        return false;

    // The first perform happens right after the press, so the staging buffer already holds the
    // result. A whole copy of it is kept. Each later perform is a redo, and it copies only the
    // steps back.
    if (after == nullptr)
    {
        // First perform: the press has just transformed the groove; keep the result for redo.
        after = std::make_unique<GrooveTemplate>();
        after->assignWhole (*staging);
    }
    else
    {
        copyGrooveSteps (*after, *staging);
    }
    Pulsekin::logLine ("InfectifyCommand: Execute completed");
    return true;
}

bool InfectifyCommand::undo()
{
    auto* staging = engine.getStagingGroove();
    if (staging == nullptr || before == nullptr)
        return false;

    copyGrooveSteps (*before, *staging);
    Pulsekin::logLine ("InfectifyCommand: Undoing Infectify transformation");
    return true;
}

juce::String InfectifyCommand::getDescription() const
{
    // For example, sigma 2, range 7 and intensity 0.5 read "Infectify Groove (2-7 samples, 50.0%
    // intensity)".
    return "Infectify Groove (" + juce::String (swingSigmaSamples) + "-" + juce::String (swingRangeSamples) + " samples, "
           + juce::String (intensity * 100.0f, 1) + "% intensity)";
}
