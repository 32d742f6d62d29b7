// Grouped blocks: runs of steps replaced by shaped subdivisions. Each operation changes the block
// manager's list and the staging groove's blocks together, then publishes.

#include "engine/LiveGrooveEditor.h"

#include "diagnostics/DiagnosticLog.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
using Lock = juce::ScopedLock;

// std::clamp hands a NaN straight back, so every setter below swaps a non-finite argument for its
// default before clamping.
float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }
} // namespace

// Returns the new block's id, or -1 after logging on an empty list, no staging groove, a step
// outside the groove or an overlap. Steps need not be sorted or contiguous: the block spans lowest
// to highest, and the list is stored as given.
int LiveGrooveEditor::createGroupedBlock (const std::vector<int>& steps)
{
    const Lock l (editorLock);
    if (steps.empty())
    {
        Pulsekin::logLine ("LiveGrooveEditor::createGroupedBlock - No steps provided");
        return -1;
    }
    auto* groove = getStagingGroove();
    if (groove == nullptr)
    {
        Pulsekin::logLine ("LiveGrooveEditor::createGroupedBlock - No groove available");
        return -1;
    }

    const auto [lowest, highest] = std::minmax_element (steps.begin(), steps.end());
    if (*lowest < 0 || *highest >= groove->getTotalSteps())
    {
        Pulsekin::logLine ("LiveGrooveEditor::createGroupedBlock - Invalid block bounds");
        return -1;
    }

    // A block plays every step from its first to its last, so blocks may not share any of that
    // range, not only the listed steps: overlapping runs would both sound.
    for (const auto& existing : blockManager.getBlocks())
    {
        // Inclusive ranges overlap unless one starts after the other ends: a new 4..7 against an
        // existing 6..9 gives max 6 and min 7, so it clashes; a new 0..3 gives 6 against 3 and is
        // skipped.
        if (std::max (*lowest, existing.startStep) > std::min (*highest, existing.endStep))
            continue;

        // When the ranges overlap but no listed step lies inside the old block (listing 2 and 10
        // around a block at 4..7), the message names the old block's first step.
        int clash = existing.startStep;
        for (const int step : steps)
        {
            if (existing.coversStep (step))
            {
                clash = step;
                break;
            }
        }
        Pulsekin::logLine (juce::String::formatted ("LiveGrooveEditor::createGroupedBlock - Step %d is already in block %d. Blocks must be exclusive.",
                                                    clash, existing.id));
        return -1;
    }

    GroupedBlock block;
    block.startStep = *lowest;
    block.endStep = *highest;
    block.stepIndices = steps;
    block.subdivisions = 1;
    block.tension = 0.0f;
    block.rotation = 0.0f;
    block.gate = 100.0f;
    block.fade = 0.0f;
    block.envelopeType = 0;

    // The block's velocity is the mean of the steps that sound (above 0.01), so rests don't pull
    // it down: 0.9, 0 and 0.6 give 0.75; an all-silent run gets 0.7.
    float sum = 0.0f;
    int sounding = 0;
    for (const int step : steps)
    {
        const float v = groove->getStepVelocity (step);
        if (v > 0.01f)
        {
            sum += v;
            ++sounding;
        }
    }
    block.velocity = sounding > 0 ? sum / static_cast<float> (sounding) : 0.7f;

    // The manager hands out the id before the groove gets a copy carrying it, so both lists agree;
    // an id of zero or below counts as a failed add and leaves the groove untouched.
    block.id = blockManager.addBlock (block);
    if (block.id <= 0)
    {
        Pulsekin::logLine ("LiveGrooveEditor::createGroupedBlock - Failed to add block");
        return -1;
    }

    groove->addGroupedBlock (block);
    publish();
    sendBlockMessage (new BlockCreatedMessage (block.id));
    return block.id;
}

// A negative velocity (the editor's -1) keeps the block's own; the grid passes the mean of a
// dragged block's steps.
void LiveGrooveEditor::updateGroupedBlock (int id, int subdivisions, float tension, float rotation, float velocity)
{
    // A non-finite velocity becomes -1, so the block keeps its own; one above 1 is capped at 1
    // inside the change.
    subdivisions = std::clamp (subdivisions, 1, maxBlockSubdivisions);
    tension = std::clamp (finiteOr (tension, 0.0f), -1.0f, 1.0f);
    rotation = std::clamp (finiteOr (rotation, 0.0f), 0.0f, 1.0f);
    velocity = finiteOr (velocity, -1.0f);

    applyBlockUpdate (id, "LiveGrooveEditor::updateGroupedBlock - Block %d not found", [&] (GroupedBlock& block)
    {
        block.subdivisions = subdivisions;
        block.tension = tension;
        block.rotation = rotation;
        if (velocity >= 0.0f)
            block.velocity = std::min (velocity, 1.0f);
    });
}

void LiveGrooveEditor::updateGroupedBlock (int id, int subdivisions, float tension, float rotation, float gate, float fade,
                                           int envelopeType)
{
    // This overload sets shape and envelope but never velocity; gate is a percentage held to
    // 10..100, fade a signed percentage in -100..100.
    subdivisions = std::clamp (subdivisions, 1, maxBlockSubdivisions);
    tension = std::clamp (finiteOr (tension, 0.0f), -1.0f, 1.0f);
    rotation = std::clamp (finiteOr (rotation, 0.0f), 0.0f, 1.0f);
    gate = std::clamp (finiteOr (gate, 100.0f), 10.0f, 100.0f);
    fade = std::clamp (finiteOr (fade, 0.0f), -100.0f, 100.0f);
    envelopeType = std::clamp (envelopeType, 0, maxEnvelopeType);

    applyBlockUpdate (id, "LiveGrooveEditor::updateGroupedBlock (extended) - Block %d not found", [&] (GroupedBlock& block)
    {
        block.subdivisions = subdivisions;
        block.tension = tension;
        block.rotation = rotation;
        block.gate = gate;
        block.fade = fade;
        block.envelopeType = envelopeType;
    });
}

// Order matters: the manager's copy changes first, the step grid is rebuilt from it, then the
// stored values go into the groove's own block before publishing and posting positions.
// juce::CriticalSection is re-entrant, so the nested lock in applyBlockQuantizationToGroove
// doesn't block this thread.
void LiveGrooveEditor::applyBlockUpdate (int id, const char* notFoundLine, const std::function<void (GroupedBlock&)>& change)
{
    const Lock l (editorLock);
    if (! blockManager.modifyBlock (id, change))
    {
        Pulsekin::logLine (juce::String::formatted (notFoundLine, id));
        return;
    }

    applyBlockQuantizationToGroove (id);
    const auto block = blockManager.findBlock (id);
    if (auto* groove = getStagingGroove(); groove != nullptr && block)
    {
        groove->updateGroupedBlock (id, block->subdivisions, block->tension, block->rotation, block->gate, block->fade,
                                    block->envelopeType);
        groove->setGroupedBlockVelocity (id, block->velocity);
    }
    publish();

    if (block)
        sendBlockMessage (new BlockUpdatedMessage (id, block->subdivisions, block->tension, block->rotation,
                                                   calculateSubdivisionPositions (*block)));
}

void LiveGrooveEditor::deleteGroupedBlock (int id)
{
    const Lock l (editorLock);
    const auto block = blockManager.findBlock (id);
    if (! block)
    {
        Pulsekin::logFormatted ("LiveGrooveEditor::deleteGroupedBlock - Block %d not found\n", id);
        return;
    }

    if (auto* groove = getStagingGroove())
    {
        // The run comes back as a plain accented pattern.
        for (size_t k = 0; k < block->stepIndices.size(); ++k)
        {
            // One step per listed index, counting up from startStep and never past endStep,
            // alternating 0.7 and 0.5: three listed steps in a block starting at 4 set steps 4, 5
            // and 6 to 0.7, 0.5 and 0.7, all with zero timing.
            const int step = block->startStep + static_cast<int> (k);
            if (step > block->endStep)
                break;
            groove->setStepVelocityResizing (step, k % 2 == 0 ? 0.7f : 0.5f);
            groove->setStepTimingResizing (step, 0.0f);
        }
        groove->removeGroupedBlock (id);
    }
    blockManager.removeBlock (id);
    publish();
    sendBlockMessage (new BlockDeletedMessage (id));
}

// Unlike deleteGroupedBlock, every step of the span gets one level, 0.787 with zero timing, and
// the groove change is notified. Exceptions are logged, not passed on; the lock is taken outside
// the try, so it is released on either path.
void LiveGrooveEditor::ungroupBlock (int id)
{
    const Lock l (editorLock);
    try
    {
        const auto block = blockManager.findBlock (id);
        if (! block)
        {
            Pulsekin::logFormatted ("Block %d not found for ungrouping\n", id);
            return;
        }
        auto* groove = getStagingGroove();
        if (groove == nullptr)
        {
            Pulsekin::logLine ("No groove available for ungrouping");
            return;
        }

        for (int step = block->startStep; step <= block->endStep; ++step)
        {
            groove->setStepTimingResizing (step, 0.0f);
            groove->setStepVelocityResizing (step, 0.787f);
        }
        blockManager.removeBlock (id);
        groove->removeGroupedBlock (id);
        publish();
        notifyGrooveModified();
        sendBlockMessage (new BlockDeletedMessage (id));
    }
    catch (const std::exception& e)
    {
        Pulsekin::logLine (juce::String::formatted ("ERROR ungrouping block %d: ", id) + e.what());
    }
    catch (...)
    {
        Pulsekin::logFormatted ("UNKNOWN ERROR ungrouping block %d\n", id);
    }
}

// The manager's list is emptied and the change notified even without a staging groove; only the
// publish needs one.
void LiveGrooveEditor::clearAllBlocks()
{
    const Lock l (editorLock);
    blockManager.clearAllBlocks();
    // The groove's own list goes too: left behind, its blocks would keep playing, refuse new
    // blocks over their steps, and answer to the ids the manager now hands out again.
    if (auto* groove = getStagingGroove())
    {
        groove->clearGroupedBlocks();
        publish();
    }
    notifyGrooveModified();
}

// The whole span is silenced and straightened, then each subdivision lands on its nearest step,
// with the remainder as that step's timing offset. Two subdivisions rounding to one step leave
// only the later one's values.
void LiveGrooveEditor::applyBlockQuantizationToGroove (int id)
{
    const Lock l (editorLock);
    try
    {
        const auto block = blockManager.findBlock (id);
        auto* groove = getStagingGroove();
        if (! block || groove == nullptr)
            return;

        const auto positions = calculateSubdivisionPositions (*block);
        const int length = block->endStep - block->startStep + 1;

        for (int step = block->startStep; step <= block->endStep; ++step)
        {
            groove->setStepVelocityResizing (step, 0.0f);
            groove->setStepTimingResizing (step, 0.0f);
        }

        const int count = std::min (block->subdivisions, static_cast<int> (positions.size()));
        // One MIDI velocity unit as a fraction: the floor a placed subdivision never falls below,
        // so fading never turns a hit into a rest.
        constexpr float quietest = 1.0f / 127.0f;
        for (int j = 0; j < count; ++j)
        {
            // A position scales to the span in steps and rounds, clamped into the span: for a
            // block at 4..7 (length 4), 0.3 gives 1.2, step 5, offset 0.2; 0.9 gives 3.6, which
            // rounds past the end to step 7 with offset 0.6.
            const double exact = length * static_cast<double> (positions[static_cast<size_t> (j)]);
            const int step = std::clamp (block->startStep + static_cast<int> (std::round (exact)), block->startStep, block->endStep);

            float v = block->velocity;
            if (std::abs (block->fade) > 0.01f)
            {
                // w runs from 0 on the first subdivision to 1 on the last (0.5 for a single one).
                // A positive fade lowers later hits toward the floor: velocity 0.8, fade 100,
                // three subdivisions give about 0.8, 0.40 and the floor. A negative fade mirrors
                // it, rising from the floor.
                const float w = block->subdivisions < 2 ? 0.5f : static_cast<float> (j) / static_cast<float> (block->subdivisions - 1);
                const float f = block->fade / 100.0f * ((v - quietest) * w);
                v = block->fade > 0.0f ? v - f : quietest - f;
            }
            groove->setStepVelocityResizing (step, std::clamp (v, quietest, 1.0f));
            groove->setStepTimingResizing (step, static_cast<float> (block->startStep + exact - step));
        }
    }
    catch (...)
    {
        Pulsekin::logFormatted ("LiveGrooveEditor::applyBlockQuantizationToGroove - ERROR processing block %d\n", id);
    }
}

// One position in 0..1 per subdivision: an even grid i/n, bent by tension through the envelope
// type, then shifted by rotation and wrapped. The result is in subdivision order, not time order,
// once rotation wraps positions round.
std::vector<float> LiveGrooveEditor::calculateSubdivisionPositions (const GroupedBlock& block)
{
    std::vector<float> positions;
    const int n = block.subdivisions;
    if (n <= 0)
        return positions;

    positions.reserve (static_cast<size_t> (n));
    const double t = block.tension;
    const double a = std::abs (t);
    for (int i = 0; i < n; ++i)
    {
        const double x = static_cast<double> (i) / n;
        double y = x;
        if (a >= 0.001)
        {
            // Positive tension raises x to the power, which for a power above 1 pulls positions
            // early; negative tension mirrors toward the end. Envelope 1, tension 1, four
            // subdivisions: power 5 turns 0, 0.25, 0.5, 0.75 into about 0, 0.001, 0.031, 0.237.
            const auto bend = [x, t] (double p) { return t > 0.0 ? std::pow (x, p) : 1.0 - std::pow (1.0 - x, p); };
            switch (block.envelopeType)
            {
                case 0: y = bend (1.0 + 0.5 * a); break;
                case 1: y = bend (1.0 + 4.0 * a); break;
                case 2: y = bend (1.0 / (1.0 + 2.0 * a)); break;
                case 3:
                {
                    double c = std::pow (std::abs (2.0 * x - 1.0), 6.0 * a) * (x - 0.5) * 0.5 + 0.5;
                    if (t <= 0.0)
                        c = 1.0 - c + x;
                    y = std::clamp (c, 0.0, 1.0);
                    break;
                }
                case 4:
                {
                    const double p = 3.0 * a * a + 1.0;
                    y = t > 0.0 ? 1.0 - std::pow (1.0 - x, p) : std::pow (x, 1.0 / p);
                    break;
                }
                default: y = x; break;
            }
        }

        // fmod keeps its argument's sign, so a negative result is folded back; the second check
        // catches NaN, which fails every comparison.
        double r = std::fmod (y + block.rotation, 1.0);
        if (r < 0.0)
            r += 1.0;
        if (r < 0.0 || ! std::isfinite (r))
            r = 0.0;
        positions.push_back (static_cast<float> (std::min (r, 1.0)));
    }
    return positions;
}

// Takes ownership of the message: with no listener the unique_ptr deletes it, otherwise ownership
// passes to postMessage.
void LiveGrooveEditor::sendBlockMessage (BlockMessage* message)
{
    std::unique_ptr<BlockMessage> owned (message);
    if (blockMessageListener == nullptr)
    {
        Pulsekin::logLine ("  WARNING: No block message listener registered!");
        return;
    }
    blockMessageListener->postMessage (owned.release());
}
