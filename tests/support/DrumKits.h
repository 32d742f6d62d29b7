#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

enum class DrumVoice
{
    kick,
    snare,
    closedHat,
    openHat
};

// A kit of Debian's hydrogen-drumkits as the loops use it: one recorded sample for each voice (the
// loudest layer of the kit's own instrument for it), found by the instrument names in drumkit.xml.
struct DrumKit
{
    juce::String name;
    std::map<DrumVoice, juce::File> samples;
};

juce::File hydrogenDrumKitsFolder();
// The kit the project's own reference loops were made with (hand-picked samples).
DrumKit colomboKit();
// Every installed kit that has all four voices (hand percussion stands in where a kit has no drums).
const std::vector<DrumKit>& installedDrumKits();
