#pragma once

#include "groove/GrooveTemplate.h"

// Writes a recorded groove's grid back into a live buffer, for the undo history: grid and division
// together (playback takes its grid from the division, so restoring one without the other would
// lay the steps on the wrong grid), then every step and its baselines, so live parameters
// re-applied afterwards start from exactly the recorded feel.
void copyGrooveSteps (const GrooveTemplate& from, GrooveTemplate& to);
