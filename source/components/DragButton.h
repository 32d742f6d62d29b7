#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TactwrightAudioProcessor;

// "Export MIDI": dragging it out hands the host or the file manager the groove as a MIDI file.
// For now only the button itself; the drag export comes behind this interface.
class DragButton : public juce::TextButton
{
public:
    explicit DragButton (TactwrightAudioProcessor* processor) : juce::TextButton ("Export MIDI"), processorRef (processor) {}

private:
    TactwrightAudioProcessor* processorRef = nullptr;
};
