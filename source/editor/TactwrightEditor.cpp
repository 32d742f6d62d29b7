#include "editor/TactwrightEditor.h"

#include "processor/GrooveChangeMessage.h"
#include "processor/TactwrightAudioProcessor.h"

TactwrightEditor::TactwrightEditor (TactwrightAudioProcessor& p)
    : juce::AudioProcessorEditor (p), grooveProcessor (p)
{
    setSize (nativeWidth, nativeHeight);
    grooveProcessor.addChangeListener (this);
}

TactwrightEditor::~TactwrightEditor()
{
    grooveProcessor.removeChangeListener (this);
}

void TactwrightEditor::handleMessage (const juce::Message& message)
{
    if (dynamic_cast<const GrooveChangeMessage*> (&message) != nullptr)
    {
        ++templateChangeMessages;
        repaint();
    }
}

void TactwrightEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void TactwrightEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0d0f14));
    g.setColour (juce::Colour (0xff00e5ff));
    g.setFont (28.0f);
    g.drawText ("Pulsekin", getLocalBounds().removeFromTop (80), juce::Justification::centred);

    auto* groove = grooveProcessor.getCurrentGroove();
    if (groove == nullptr)
        return;

    const auto velocities = groove->getStepVelocities();
    const int steps = juce::jmin (static_cast<int> (velocities.size()), groove->getActiveStepCount());
    if (steps <= 0)
        return;

    const auto area = getLocalBounds().reduced (40, 120).toFloat();
    const float width = area.getWidth() / static_cast<float> (steps);
    for (int i = 0; i < steps; ++i)
    {
        const float height = area.getHeight() * velocities[static_cast<size_t> (i)];
        g.fillRect (area.getX() + width * static_cast<float> (i) + 1.0f, area.getBottom() - height,
                    juce::jmax (1.0f, width - 2.0f), height);
    }
}
