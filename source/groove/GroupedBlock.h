#pragma once

#include <vector>

// A run of consecutive steps whose own notes are replaced by a shaped run of subdivisions.
struct GroupedBlock
{
    int startStep = 0;
    int endStep = 0; // inclusive
    int subdivisions = 8;
    float tension = 0.0f;
    float rotation = 0.0f;
    float velocity = 0.7f;
    float gate = 100.0f;  // percent of the spacing to the next note
    float fade = 0.0f;    // percent; positive fades out, negative fades in
    int envelopeType = 0; // 0..4
    int id = 0;
    std::vector<int> stepIndices;

    bool coversStep (int step) const noexcept { return step >= startStep && step <= endStep; }
};
