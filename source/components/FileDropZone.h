#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where MIDI and audio files are dropped to import their groove. For now it shows its place and
// offers the callback; accepting drops comes behind this interface.
class FileDropZone : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    std::function<void (const juce::String&)> onFileDropped;

    void paint (juce::Graphics& g) override;
};
