// The main panel's construction, layout and the operations the editor window calls.

#include "editor/GrooveUI.h"

#include "components/Palette.h"
#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

GrooveUI::GrooveUI (TactwrightAudioProcessor* processor) : processorRef (processor)
{
    setSize (800, 600); // the window gives the panel its native bounds
    setOpaque (true);
    setWantsKeyboardFocus (true);

    scaleButton = std::make_unique<juce::TextButton> ("ScaleSelector");
    scaleButton->setButtonText ("100%");
    scaleButton->setTooltip ("Click to change plugin window size");
    scaleButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    scaleButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    scaleButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffaaaaaa));
    scaleButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (*scaleButton);

    if (processorRef != nullptr)
    {
        grooveEditor = std::make_unique<GrooveEditor> (processorRef, this);
        addAndMakeVisible (*grooveEditor);
    }
    else
    {
        Pulsekin::logLine ("ERROR: Cannot create groove editor - no processor reference");
    }

    resized();
}

GrooveUI::~GrooveUI() = default;

void GrooveUI::resetRequestCallbacks()
{
    onTemplateChangeRequested = nullptr;
    onVelocityPatternRequested = nullptr;
    onSwingChangeRequested = nullptr;
    onVelocityDepthChangeRequested = nullptr;
    onBeatMagnetismChangeRequested = nullptr;
    onActiveStepsChangeRequested = nullptr;
    onUndoRequested = nullptr;
    onRedoRequested = nullptr;
    onMidiImportRequested = nullptr;
    onScaleChangeRequested = nullptr;
}

void GrooveUI::resized()
{
    auto area = getLocalBounds();
    const int width = getWidth();

    // Header: controls 22 high, left to right from x 20, each present one 110 wide with 6 between;
    // the scale button 45 wide after them.
    auto header = area.removeFromTop (30);
    const int controlY = (header.getHeight() - 22) / 2;
    auto row = juce::Rectangle<int> (20, controlY, juce::jmax (0, width - 40), 22);
    if (scaleButton != nullptr)
        scaleButton->setBounds (row.removeFromLeft (45));

    area.removeFromTop (15);
    area.removeFromTop (120); // knob row
    area.removeFromTop (20);
    area.removeFromTop (30); // active steps row
    area.removeFromTop (10);

    const auto gridHeight = juce::jmax (0, area.getHeight() - 150);
    const auto gridRow = area.removeFromTop (gridHeight);
    if (grooveEditor != nullptr)
        grooveEditor->setBounds (30, gridRow.getY(), juce::jmax (0, width - 60), gridHeight);
}

void GrooveUI::setSelectedTemplate (const juce::String& name) { selectedTemplate = name; }
void GrooveUI::setSelectedGroove2 (const juce::String& name) { selectedGroove2 = name; }
void GrooveUI::setSelectedCombinationMethod (int methodId) { selectedCombinationMethod = methodId; }

void GrooveUI::refreshGrooveDisplay()
{
    refreshStepGridNow();
}

void GrooveUI::refreshStepGridNow()
{
    if (grooveEditor == nullptr)
        return;
    grooveEditor->markDisplayCacheDirty();
    grooveEditor->repaint();
}

void GrooveUI::updateScaleButtonText()
{
    if (scaleButton == nullptr || processorRef == nullptr)
        return;
    scaleButton->setButtonText (juce::String (juce::roundToInt (processorRef->getPluginScale() * 100.0f)) + "%");
}

void GrooveUI::handleGrooveMessage (const juce::Message&)
{
    refreshGrooveDisplay();
}
