#pragma once

#include "groove/GroupedBlock.h"

#include <vector>

// One note of a grouped block: where it falls in the block, how loud and how long.
struct BlockSubdivisionEvent
{
    double position = 0.0; // fraction 0..0.999 of the block
    float velocity = 0.0f;
    double duration = 0.0; // in the unit of the block length the caller passed
    int index = 0;
};

// Largest subdivision count the (allocation-free) playback path renders per block.
inline constexpr int maxRealtimeSubdivisions = 1024;

// The one computation of a block's notes, shared by playback and MIDI export.
std::vector<BlockSubdivisionEvent> computeBlockSubdivisionEvents (const GroupedBlock& block, double blockLength);

// Same computation into caller-owned storage; never allocates while the storage's capacity
// covers the count, and renders at most maxCount notes. Durations are at least minimumDuration:
// one tick suits export ticks, but in playback (lengths in sixteenths) a one-unit floor would make
// every note at least a sixteenth long whatever its gate, overlapping dense subdivisions.
void computeBlockSubdivisionEvents (const GroupedBlock& block,
                                    double blockLength,
                                    std::vector<BlockSubdivisionEvent>& events,
                                    std::vector<double>& sortedPositionsScratch,
                                    int maxCount,
                                    double minimumDuration = 1.0);

// Shapes a raw position 0..1 by the block's tension curve (before rotation).
double shapeSubdivisionPosition (float rawPosition, float tension, int envelopeType);
