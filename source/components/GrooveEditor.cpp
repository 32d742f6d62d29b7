#include "components/GrooveEditor.h"

#include "components/Palette.h"
#include "processor/TactwrightAudioProcessor.h"

GrooveEditor::GrooveEditor (TactwrightAudioProcessor* p, juce::Component* ownerPanel) : processor (p), owner (ownerPanel)
{
    setOpaque (true);
}

void GrooveEditor::paint (juce::Graphics& g)
{
    cacheDirty = false;
    g.fillAll (Palette::backgroundRaised);

    auto* groove = processor != nullptr ? processor->getCurrentGroove() : nullptr;
    if (groove == nullptr)
        return;

    // One copy under the groove's lock, then drawing from the copy.
    const auto velocities = groove->getStepVelocities();
    const int steps = juce::jmin (static_cast<int> (velocities.size()), groove->getActiveStepCount());
    if (steps <= 0)
        return;

    const auto area = getLocalBounds().reduced (4).toFloat();
    const float width = area.getWidth() / static_cast<float> (steps);
    g.setColour (Palette::atAlpha (Palette::electricCyan, 0.8));
    for (int i = 0; i < steps; ++i)
    {
        const float height = area.getHeight() * juce::jlimit (0.0f, 1.0f, velocities[static_cast<size_t> (i)]);
        g.fillRect (area.getX() + width * static_cast<float> (i) + 1.0f, area.getBottom() - height,
                    juce::jmax (1.0f, width - 2.0f), height);
    }
}
