#pragma once

#include <juce_events/juce_events.h>

#include <vector>

// What changed in the groove; the value travels in the processor's lastGrooveChangeType.
enum GrooveChangeType : int
{
    TemplateChanged = 0,
    GrooveModified = 4,
    TemplateLibraryChanged = 5,
    MidiFileImported = 7,
    TimingParadigmChanged = 9
};

// Sent directly to the editor window when a template was loaded.
class GrooveChangeMessage : public juce::Message
{
public:
    explicit GrooveChangeMessage (int changeType) : type (changeType) {}

    int type;
    int valueA = 0;
    int valueB = 0;
    int stepIndex = -1;
    std::vector<int> steps;
};
