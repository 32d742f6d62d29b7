// Grouped-block requests from the editor, forwarded to the engine. Message thread.

#include "processor/TactwrightAudioProcessor.h"

#include "diagnostics/DiagnosticLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Finite values are clamped and non-finite ones take the fallback. For example, clampedOr (1.5f,
// -1, 1, 0) gives 1, and clampedOr (NaN, -1, 1, 0) gives 0.
float clampedOr (float value, float low, float high, float fallback)
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}
} // namespace

void TactwrightAudioProcessor::setBlockMessageListener (juce::MessageListener* listener)
{
    if (liveGrooveEditor == nullptr)
        return Pulsekin::logLine ("WARNING - Cannot set block message listener, LiveGrooveEditor is null");
    liveGrooveEditor->setBlockMessageListener (listener);
}

std::vector<GroupedBlock> TactwrightAudioProcessor::getGroupedBlocks() const
{
    return liveGrooveEditor != nullptr ? liveGrooveEditor->getBlockManager().getBlocks() : std::vector<GroupedBlock>();
}

// Only a create request returns an id, the new block's. Update, delete, unrecognised requests and
// a missing engine all return -1. Only recognised requests send a change message.
int TactwrightAudioProcessor::handleBlockRequest (const BlockMessage& request)
{
    if (liveGrooveEditor == nullptr)
        return -1;

    int createdId = -1;
    if (const auto* create = dynamic_cast<const CreateBlockMessage*> (&request))
        createdId = liveGrooveEditor->createGroupedBlock (create->steps);
    else if (const auto* update = dynamic_cast<const UpdateBlockMessage*> (&request))
        liveGrooveEditor->updateGroupedBlock (update->blockId, update->subdivisions, update->tension, update->rotation, -1.0f);
    else if (const auto* remove = dynamic_cast<const DeleteBlockMessage*> (&request))
        liveGrooveEditor->deleteGroupedBlock (remove->blockId);
    else
        return -1;

    sendChangeMessage();
    return createdId;
}

void TactwrightAudioProcessor::updateGroupedBlockFromEditor (int id, int subdivisions, float tension, float rotation)
{
    if (liveGrooveEditor == nullptr)
        return;
    // Subdivisions are kept to 1..1024, tension to -1..1 and rotation to 0..1 before the engine
    // sees them. A non-finite tension or rotation becomes 0.
    liveGrooveEditor->updateGroupedBlock (id, std::clamp (subdivisions, 1, 1024), clampedOr (tension, -1.0f, 1.0f, 0.0f),
                                          clampedOr (rotation, 0.0f, 1.0f, 0.0f), -1.0f);
    // Any block edit sets the custom flag, which snapshots of the groove record.
    hasCustomGroove.exchange (true);
    sendGrooveChangeMessage (GrooveModified);
    sendGrooveChangeMessage (GrooveModified);
}

void TactwrightAudioProcessor::updateGroupedBlockFromEditor (int id, int subdivisions, float tension, float rotation,
                                                             float gate, float fade, int envelopeType)
{
    if (liveGrooveEditor == nullptr)
        return;
    // Gate is kept to 10..100 and becomes 100 when not finite. Fade is kept to -100..100 with 0 as
    // its fallback. The envelope type is kept to 0..4.
    liveGrooveEditor->updateGroupedBlock (id, std::clamp (subdivisions, 1, 1024), clampedOr (tension, -1.0f, 1.0f, 0.0f),
                                          clampedOr (rotation, 0.0f, 1.0f, 0.0f), clampedOr (gate, 10.0f, 100.0f, 100.0f),
                                          clampedOr (fade, -100.0f, 100.0f, 0.0f), std::clamp (envelopeType, 0, 4));
    hasCustomGroove.exchange (true);
    sendGrooveChangeMessage (GrooveModified);
    sendGrooveChangeMessage (GrooveModified);
}
