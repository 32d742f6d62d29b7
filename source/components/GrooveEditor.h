#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TactwrightAudioProcessor;

// The step grid. For now it draws the live groove's velocities as bars; the editing grid (cache,
// ruler, playhead, selection, dragging) replaces this drawing behind the same interface.
class GrooveEditor : public juce::Component
{
public:
    GrooveEditor (TactwrightAudioProcessor* processor, juce::Component* owner);

    void paint (juce::Graphics& g) override;

    // The display cache is rebuilt on the next paint.
    void markDisplayCacheDirty() noexcept { cacheDirty = true; }
    bool isDragging() const noexcept { return dragging; }

private:
    TactwrightAudioProcessor* processor = nullptr;
    juce::Component* owner = nullptr;
    bool cacheDirty = true;
    bool dragging = false;
};
