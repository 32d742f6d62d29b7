#pragma once

// One note-on kept from MIDI extraction, measured in samples at the groove's extraction sample rate.
struct HighResEvent
{
    int samplePosition = 0;
    int channel = 1;
    int noteNumber = 36;
    float velocity = 0.0f;
    int durationSamples = 1;
    float gridOffsetSamples = 0.0f;
    float reservedA = 1.0f;
    float reservedB = 1.0f;
};
