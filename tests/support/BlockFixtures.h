#pragma once

#include "groove/GroupedBlock.h"

// A grouped block over steps 4..7 at velocity 0.7, id 1000, with the rest of its shape neutral.
inline GroupedBlock blockOverSteps4To7 (int subdivisions)
{
    GroupedBlock block;
    block.startStep = 4;
    block.endStep = 7;
    block.subdivisions = subdivisions;
    block.velocity = 0.7f;
    block.id = 1000;
    return block;
}
