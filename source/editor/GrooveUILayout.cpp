// The main panel's layout, from its size (1200 x 700 in practice).

#include "editor/GrooveUI.h"

void GrooveUI::resized()
{
    const int width = getWidth();
    auto area = getLocalBounds();

    // Header: controls 22 high, left to right from x 20, each present one 110 wide with 6 between,
    // the scale button 45 wide after them; Export MIDI and Save from the right edge.
    const auto header = area.removeFromTop (30);
    const int controlY = (header.getHeight() - 22) / 2;
    auto row = juce::Rectangle<int> (20, controlY, juce::jmax (0, width - 40), 22);
    for (auto* control : std::initializer_list<juce::Component*> { grooveTemplateSelector.get(), velocityPatternSelector.get(),
                                                                  groove2Selector.get(), combinationSelector.get(), combineButton.get(),
                                                                  clearButton.get(), infectifyButton.get() })
    {
        if (control == nullptr)
            continue;
        control->setBounds (row.removeFromLeft (110));
        row.removeFromLeft (6);
    }
    if (scaleButton != nullptr)
        scaleButton->setBounds (row.removeFromLeft (45));

    auto right = juce::Rectangle<int> (0, 0, width, header.getHeight());
    right.removeFromRight (20);
    if (midiExportButton != nullptr)
        midiExportButton->setBounds (right.removeFromRight (100).withY (controlY).withHeight (22));
    right.removeFromRight (6);
    if (saveButton != nullptr)
        saveButton->setBounds (right.removeFromRight (100).withY ((header.getHeight() - 25) / 2).withHeight (25));

    area.removeFromTop (15);
    const auto knobRow = area.removeFromTop (120);
    const int knobX = (width - 410) / 2;
    int offset = 0;
    for (auto* knob : { swingKnob.get(), velocityDepthKnob.get(), magnetismKnob.get() })
    {
        if (knob != nullptr)
            knob->setBounds (knobX + offset, knobRow.getY() + 40, 70, 70);
        offset += 170;
    }

    area.removeFromTop (20);
    const auto sliderRow = area.removeFromTop (30);
    if (activeStepsSlider != nullptr)
        activeStepsSlider->setBounds (30, sliderRow.getY() + 5, juce::jmax (0, width - 60), juce::jmax (0, sliderRow.getHeight() - 10));

    area.removeFromTop (10);
    const auto gridRow = area.removeFromTop (area.getHeight() - 150);
    if (grooveEditor != nullptr)
        grooveEditor->setBounds (30, gridRow.getY(), juce::jmax (0, width - 60), juce::jmax (0, gridRow.getHeight()));

    area.removeFromTop (20);
    const auto bottom = area.removeFromTop (110);
    if (fileDropZone != nullptr && groupedBlockMicrotimingPanel != nullptr)
    {
        const int inner = juce::jmax (0, width - 60);
        const bool blockActive = groupedBlockMicrotimingPanel->getActiveBlockId() > 0;
        const int share = juce::jmin (inner, static_cast<int> (inner * (blockActive ? 0.22 : 0.4)));
        fileDropZone->setBounds (30, bottom.getY(), juce::jmax (0, share - 5), bottom.getHeight());
        groupedBlockMicrotimingPanel->setBounds (share + 35, bottom.getY(), juce::jmax (0, inner - share - 5), bottom.getHeight());
        fileDropZone->setVisible (true);
        groupedBlockMicrotimingPanel->setVisible (true);
    }
    else if (fileDropZone != nullptr)
    {
        fileDropZone->setBounds (35, bottom.getY() + 5, juce::jmax (0, width - 70), juce::jmax (0, bottom.getHeight() - 10));
    }

    // Above the knobs, centred on them: the band between the header and the knob titles is free.
    if (inputGroovePanel != nullptr)
        inputGroovePanel->setBounds ((width - 490) / 2, knobRow.getY() + 6, 490, 22);

    layOutMidiOutputControls();
    // Under the logo, left of the knobs: room the plug-in layout leaves empty.
    if (transportBar != nullptr)
        transportBar->setBounds (20, 100, 330, 56);
}

// The MIDI output group sits right of the knobs, in the knob row's free space, clear of every
// other control: title, then the on/off toggle with the device, then channel and base note.
void GrooveUI::layOutMidiOutputControls()
{
    const int x = getWidth() - 330;
    const int y = 30 + 15 + 10;
    if (midiOutputLabel != nullptr)
        midiOutputLabel->setBounds (x, y, 300, 14);
    if (midiOutputEnabledToggle != nullptr)
        midiOutputEnabledToggle->setBounds (x, y + 18, 90, 22);
    if (midiDeviceSelector != nullptr)
        midiDeviceSelector->setBounds (x + 96, y + 18, 204, 22);
    if (midiChannelLabel != nullptr)
        midiChannelLabel->setBounds (x, y + 46, 60, 20);
    if (midiChannelSlider != nullptr)
        midiChannelSlider->setBounds (x + 64, y + 46, 236, 20);
    if (midiBaseNoteLabel != nullptr)
        midiBaseNoteLabel->setBounds (x, y + 72, 60, 20);
    if (midiBaseNoteSlider != nullptr)
        midiBaseNoteSlider->setBounds (x + 64, y + 72, 236, 20);
}
