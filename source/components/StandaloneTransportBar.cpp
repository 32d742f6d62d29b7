/*
 * A compact control strip for a standalone transport: a play/stop toggle, a rewind button, a tempo
 * slider and a bar and beat read-out. The button and slider callbacks write straight to the
 * StandaloneTransport, while refresh() pulls its position and play state back into the controls.
 * No timer is started here, so the owner must call refresh repeatedly for the read-out to move.
 */
#include "components/StandaloneTransportBar.h"

#include "components/TypedNumber.h"

#include "components/Palette.h"

#include <cmath>

StandaloneTransportBar::StandaloneTransportBar (StandaloneTransport& t) : transport (t)
{
    setName ("StandaloneTransport");

    playButton.setName ("TransportPlay");
    playButton.setTooltip ("Play or stop the groove (Standalone transport)");
    playButton.setClickingTogglesState (true);
    playButton.setToggleState (transport.isPlaying(), juce::dontSendNotification);
    playButton.setColour (juce::TextButton::buttonColourId, Palette::surfaceRaised);
    playButton.setColour (juce::TextButton::buttonOnColourId, Palette::atAlpha (Palette::electricCyan, 0.8));
    playButton.setColour (juce::TextButton::textColourOffId, Palette::textBright);
    playButton.setColour (juce::TextButton::textColourOnId, Palette::background);
    // With clicking toggling the state, the toggle has already flipped by the time onClick runs,
    // so its new state is the one sent to the transport.
    playButton.onClick = [this]
    {
        transport.setPlaying (playButton.getToggleState());
        playButton.setButtonText (playButton.getToggleState() ? "Stop" : "Play");
    };

    rewindButton.setName ("TransportRewind");
    rewindButton.setButtonText ("|<");
    rewindButton.setTooltip ("Back to the start of bar 1");
    rewindButton.setColour (juce::TextButton::buttonColourId, Palette::surfaceRaised);
    rewindButton.setColour (juce::TextButton::textColourOffId, Palette::textBright);
    rewindButton.onClick = [this] { transport.rewind(); };

    tempoSlider.setName ("TransportTempo");
    tempoSlider.setTooltip ("Tempo of the Standalone transport (BPM)");
    // Whole-BPM steps from 20 to 300; the slider keeps any value it is given inside this range.
    tempoSlider.setRange (20.0, 300.0, 1.0);
    tempoSlider.setValue (transport.getTempo(), juce::dontSendNotification);
    tempoSlider.setTextValueSuffix (" BPM");
    tempoSlider.setColour (juce::Slider::trackColourId, Palette::atAlpha (Palette::electricCyan, 0.35));
    tempoSlider.onValueChange = [this] { transport.setTempo (tempoSlider.getValue()); };
    // Typed text is parsed by tempoFromText, so an entry that cannot be read leaves the tempo
    // where it was instead of jumping to a default.
    tempoSlider.valueFromTextFunction = [this] (const juce::String& text) { return tempoFromText (text, tempoSlider.getValue()); };

    tempoLabel.setFont (Palette::font (10.0f));
    tempoLabel.setColour (juce::Label::textColourId, Palette::textDim);
    positionLabel.setFont (Palette::font (12.0f));
    positionLabel.setColour (juce::Label::textColourId, Palette::electricCyan);
    positionLabel.setJustificationType (juce::Justification::centredRight);
    positionLabel.setText (positionText (0.0), juce::dontSendNotification);

    for (auto* child : std::initializer_list<juce::Component*> { &playButton, &rewindButton, &tempoSlider, &tempoLabel, &positionLabel })
        addAndMakeVisible (*child);
}

// Counts whole quarter notes from zero, four to a bar, both shown one-based; negative positions
// clamp to bar 1, beat 1. Example: 9.5 quarters floors to 9, giving bar 9 / 4 + 1 = 3 and beat 9 %
// 4 + 1 = 2.
juce::String StandaloneTransportBar::positionText (double quarters)
{
    const auto whole = (juce::int64) std::floor (juce::jmax (0.0, quarters));
    return "Bar " + juce::String (whole / 4 + 1) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 Beat ")) + juce::String (whole % 4 + 1);
}

void StandaloneTransportBar::refresh()
{
    const auto text = positionText (transport.getPositionQuarters());
    // The label is set only when its text changes, so frequent refreshes do not repaint it each
    // time.
    if (text != positionLabel.getText())
        positionLabel.setText (text, juce::dontSendNotification);
    // Picks up play-state changes made elsewhere without sending a notification, so onClick does
    // not fire and the transport is not written back.
    if (playButton.getToggleState() != transport.isPlaying())
    {
        playButton.setToggleState (transport.isPlaying(), juce::dontSendNotification);
        playButton.setButtonText (transport.isPlaying() ? "Stop" : "Play");
    }
}

void StandaloneTransportBar::resized()
{
    // Fixed layout: a 26 px top row and a second row from y = 34, with the read-out and the slider
    // taking whatever width remains.
    playButton.setBounds (0, 0, 70, 26);
    rewindButton.setBounds (76, 0, 34, 26);
    positionLabel.setBounds (116, 0, getWidth() - 116, 26);
    tempoLabel.setBounds (0, 34, 50, 20);
    tempoSlider.setBounds (54, 34, getWidth() - 54, 20);
}

void StandaloneTransportBar::paint (juce::Graphics&) {}

double StandaloneTransportBar::tempoFromText (const juce::String& text, double currentTempo)
{
    // Whatever typedNumber cannot turn into a value falls back to currentTempo.
    return Pulsekin::typedNumber (text, {}, "bpm").value_or (currentTempo);
}
