#pragma once

#include "processor/StandaloneTransport.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Play/stop, back to the start, tempo and the song position for the Standalone app, where no host
// drives the transport. Shown only there.
class StandaloneTransportBar : public juce::Component
{
public:
    explicit StandaloneTransportBar (StandaloneTransport& transport);

    // Pulls the position and play state in; repaints only what changed.
    void refresh();

    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getRewindButton() noexcept { return rewindButton; }
    juce::Slider& getTempoSlider() noexcept { return tempoSlider; }
    juce::String getPositionText() const { return positionLabel.getText(); }

    // "Bar 2 · Beat 3" for a position in quarter notes (4/4).
    static juce::String positionText (double quarters);

    // A typed tempo ("98", "98.5 BPM"); text that is no number keeps the current tempo, and the
    // slider's range clamps the rest.
    static double tempoFromText (const juce::String& text, double currentTempo);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    StandaloneTransport& transport;
    juce::TextButton playButton { "Play" }, rewindButton;
    juce::Slider tempoSlider { juce::Slider::LinearBar, juce::Slider::TextBoxLeft };
    juce::Label tempoLabel { "TempoLabel", "Tempo" }, positionLabel { "Position" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneTransportBar)
};
