// The main panel's construction and the operations the editor window calls.

#include "editor/GrooveUI.h"

#include "components/Palette.h"
#include "components/PresetBrowserOverlay.h"
#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

namespace
{
// Sets a component's name and tooltip in one call and returns the same component, so setup can
// chain on it.
template <typename ComponentType>
ComponentType& named (ComponentType& component, const juce::String& name, const juce::String& tooltip)
{
    component.setName (name);
    component.setTooltip (tooltip);
    return component;
}
} // namespace

// Builds the children in a fixed order: controls first, then the listeners and wiring that
// dereference them, and only then the first layout, the knob and selector fill, and the timer.
// Children that need the processor are skipped when it is null; their absence is only logged.
GrooveUI::GrooveUI (TactwrightAudioProcessor* processor) : processorRef (processor)
{
    setSize (800, 600); // the window gives the panel its native bounds
    setOpaque (true);
    setWantsKeyboardFocus (true);
    tooltipWindow.setOpaque (false);

    createHeaderControls();
    createKnobs();

    // Until syncDivisionAndActiveSteps runs during initializeComponentPropertiesSafely, the slider
    // shows 64 of 64 steps.
    activeStepsSlider = std::make_unique<ActiveStepsSlider>();
    named (*activeStepsSlider, "ActiveStepsSlider", ActiveStepsSlider::tooltipFor (64));
    activeStepsSlider->showCount (64, 64, 3);
    activeStepsSlider->setColour (juce::Slider::trackColourId, Palette::atAlpha (Palette::electricCyan, 0.6));
    activeStepsSlider->setColour (juce::Slider::thumbColourId, Palette::electricCyan);
    addAndMakeVisible (*activeStepsSlider);

    if (processorRef != nullptr)
    {
        grooveEditor = std::make_unique<GrooveEditor> (*processorRef);
        grooveEditor->setOwner (this);
        addAndMakeVisible (*grooveEditor);

        midiExportButton = std::make_unique<DragButton> (*processorRef);
        midiExportButton->setTooltip ("Export MIDI - Click and drag this button to export the current groove as a MIDI file to your DAW or file system");
        addAndMakeVisible (*midiExportButton);
    }
    else
    {
        Pulsekin::logLine ("ERROR: Cannot create groove editor - no processor reference");
        Pulsekin::logLine ("ERROR: Cannot create MIDI export button - no processor reference");
    }

    saveButton = std::make_unique<juce::TextButton> ("Save");
    saveButton->setName ({});
    saveButton->setTooltip ("Save Groove - Save the current groove to the template library for later use");
    saveButton->setColour (juce::TextButton::buttonColourId, Palette::atAlpha (Palette::outline, 0.8));
    saveButton->setColour (juce::TextButton::textColourOffId, Palette::textBright);
    addAndMakeVisible (*saveButton);

    createMidiOutputControls();

    // The transport bar is built only when the processor runs its own transport; otherwise
    // transportBar stays null and getTransportBar returns null.
    if (processorRef != nullptr && processorRef->hasOwnTransport())
    {
        transportBar = std::make_unique<StandaloneTransportBar> (processorRef->getStandaloneTransport());
        addAndMakeVisible (*transportBar);
    }

    if (processorRef != nullptr)
    {
        inputGroovePanel = std::make_unique<InputGroovePanel> (*processorRef);
        addAndMakeVisible (*inputGroovePanel);
    }

    fileDropZone = std::make_unique<FileDropZone>();
    fileDropZone->setTooltip ("File Drop Zone - Drag and drop MIDI files (.mid, .midi) or audio files (.wav, .aiff, .flac, .mp3) here to extract and import their groove into the editor.");
    addAndMakeVisible (*fileDropZone);
    groupedBlockMicrotimingPanel = std::make_unique<GroupedBlockMicrotimingPanel>();
    // Any change of the active block relays out the whole panel, whatever the flag says.
    groupedBlockMicrotimingPanel->onActiveBlockChanged = [this] (bool) { resized(); };
    addAndMakeVisible (*groupedBlockMicrotimingPanel);

    // All four selectors were made by createHeaderControls above, and this loop dereferences them
    // without a check.
    for (auto* selector : { grooveTemplateSelector.get(), velocityPatternSelector.get(), groove2Selector.get(), combinationSelector.get() })
        selector->addListener (this);
    combineButton->addListener (this);
    // wireActions reaches clearButton, fileDropZone and the microtiming panel, so it must come
    // after they are created; it also makes this panel the processor's block message listener.
    wireControls();
    wireActions();

    // initialised becomes true only once every child exists.
    initialised = true;
    resized();
    initializeComponentPropertiesSafely();
    // Ticks every 33 ms, about 30 times a second.
    startTimer (33);
}

GrooveUI::~GrooveUI()
{
    // The timer stops first so no tick reaches a panel that is being torn down.
    stopTimer();
    // Any preset browser overlay open over this panel is closed before the children are destroyed.
    PresetBrowserOverlay::closeIn (*this);
    if (processorRef != nullptr)
    {
        // Both the change listener and the block message listener are unhooked, so the processor
        // keeps no pointer to this panel.
        processorRef->removeChangeListener (this);
        processorRef->setBlockMessageListener (nullptr);
    }
    resetRequestCallbacks();
    // The selectors and the combine button were hooked in the constructor, Infectify and Save in
    // wireActions; all are unhooked here.
    for (auto* selector : { grooveTemplateSelector.get(), velocityPatternSelector.get(), groove2Selector.get(), combinationSelector.get() })
        if (selector != nullptr)
            selector->removeListener (this);
    for (auto* button : { combineButton.get(), infectifyButton.get(), saveButton.get() })
        if (button != nullptr)
            button->removeListener (this);
}

void GrooveUI::createHeaderControls()
{
    // An empty choice says what it is for, dimmed, as users expect of an empty selector.
    const auto selector = [this] (std::unique_ptr<BrowserTriggerComboBox>& box, const char* name, const char* caption,
                                  const char* tooltip)
    {
        // Each selector gets its name, its tooltip and a dimmed caption that shows while no item
        // is selected (id 0).
        box = std::make_unique<BrowserTriggerComboBox>();
        named (*box, name, tooltip);
        box->setTextWhenNothingSelected (caption);
        addAndMakeVisible (*box);
    };
    selector (grooveTemplateSelector, "GrooveTemplateSelector", "Groove A",
              "Groove A - Select a groove from this dropdown to load it into the Groove Editor below");
    selector (velocityPatternSelector, "VelocityPatternSelector", "Vel. pattern",
              "Velocity Patterns - Select a pattern to apply it to the groove in the Groove Editor");
    selector (groove2Selector, "Groove2Selector", "Groove B",
              "Groove B - Select a groove from this dropdown to combine it with the groove in the Groove A dropdown");
    selector (combinationSelector, "CombinationSelector", "Method",
              "Combination Method - Select how to combine Groove A and Groove B");

    // The first string becomes the component name and the second the visible text; for the scale
    // button these are "ScaleSelector" and "100%".
    const auto button = [this] (std::unique_ptr<juce::TextButton>& target, const char* name, const char* text, const char* tooltip)
    {
        target = std::make_unique<juce::TextButton> (name);
        target->setButtonText (text);
        target->setTooltip (tooltip);
        addAndMakeVisible (*target);
    };
    button (combineButton, "CombineButton", "Combine Grooves", "Combine - Merge Groove A and Groove B using the selected combination method");
    combineButton->setColour (juce::TextButton::buttonColourId, Palette::atAlpha (Palette::electricCyan, 0.8));
    // Combine starts disabled, and initializeComponentPropertiesSafely disables it again.
    combineButton->setEnabled (false);

    button (clearButton, "ClearGrooveButton", "Clear", "Clear - Reset groove to straight default and reset all parameters");
    clearButton->setColour (juce::TextButton::buttonColourId, Palette::surfaceRaised);
    clearButton->setColour (juce::TextButton::textColourOffId, Palette::textBright);

    button (infectifyButton, "InfectifyButton", "Infectify", "Infectify - Apply groove-enhancing algorithms");
    infectifyButton->setColour (juce::TextButton::buttonColourId, Palette::atAlpha (Palette::electricCyan, 0.3));
    infectifyButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    // The scale button's text starts at 100% and updateScaleButtonText rewrites it later. Its
    // colours keep the button transparent in both toggle states.
    button (scaleButton, "ScaleSelector", "100%", "Click to change plugin window size");
    scaleButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    scaleButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    scaleButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffaaaaaa));
    scaleButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

void GrooveUI::createKnobs()
{
    // Each setup holds a reference to a member unique_ptr, so the loop creates each knob straight
    // into swingKnob, velocityDepthKnob or magnetismKnob.
    struct KnobSetup { std::unique_ptr<ParameterKnob>& knob; const char* label; float min, max, value; const char* tooltip; };
    const KnobSetup setups[] = {
        { swingKnob, "Swing", -100.0f, 100.0f, 0.0f,
          "Swing - adjusts the timing of even-numbered sixteenth notes. Positive values delay these steps, negative values rush them. 0% = straight timing." },
        { velocityDepthKnob, "Velocity Depth", 0.0f, 200.0f, 100.0f,
          "Velocity Depth - controls the dynamic range of velocity variations in the groove. 100% = original dynamics, 0% = all notes at equal velocity, 200% = exaggerated dynamics." },
        { magnetismKnob, "Magnetism", -100.0f, 100.0f, 0.0f,
          "Beat Magnetism -- turn left to set downbeats as attractors and draw even-numbered sixteenth notes closer to the nearest downbeat. Turn right to set upbeats as attractors and draw even-numbered sixteenth notes closer to the nearest upbeat." },
    };
    for (const auto& setup : setups)
    {
        setup.knob = std::make_unique<ParameterKnob>();
        setup.knob->setLabel (setup.label);
        setup.knob->setRange (setup.min, setup.max, 0.1f);
        // The value is set without notification, so no request reaches the processor during
        // construction; the same value also becomes the knob's default.
        setup.knob->setValue (setup.value, false);
        setup.knob->setSuffix ("%");
        setup.knob->setDefaultValue (setup.value);
        setup.knob->setTooltip (setup.tooltip);
        addAndMakeVisible (*setup.knob);
    }
}

// The whole setup runs inside try, so an exception is logged and construction still finishes.
// Nothing is rethrown, and the steps after the one that threw are skipped.
void GrooveUI::initializeComponentPropertiesSafely()
{
    try
    {
        // These ranges replace the ones createKnobs gave swing and magnetism: both now run -1...1
        // in 0.01 steps, while depth keeps 0...200.
        swingKnob->setRange (-1.0f, 1.0f, 0.01f);
        swingKnob->setValue (0.0f, false);
        swingKnob->setDefaultValue (0.0f);
        velocityDepthKnob->setRange (0.0f, 200.0f, 0.1f);
        velocityDepthKnob->setValue (100.0f, false);
        velocityDepthKnob->setDefaultValue (100.0f);
        magnetismKnob->setRange (-1.0f, 1.0f, 0.01f);
        magnetismKnob->setValue (0.0f, false);
        magnetismKnob->setDefaultValue (0.0f);
        // Both run -1...1 and speak of percent: shown as percent of their range.
        swingKnob->setDisplayScale (100.0f);
        magnetismKnob->setDisplayScale (100.0f);

        // The division and step count are read from the processor before the selectors are filled.
        // The combine button is then disabled and the four lists are built.
        syncDivisionAndActiveSteps();
        combineButton->setEnabled (false);
        fillCombinationSelector();
        refreshTemplateList();
        refreshVelocityPatternList();
        populateGrooveBSelector();
    }
    catch (const std::exception& e)
    {
        Pulsekin::logFormatted ("EXCEPTION in initializeComponentPropertiesSafely: %s\n", e.what());
    }
    catch (...)
    {
        Pulsekin::logLine ("UNKNOWN EXCEPTION in initializeComponentPropertiesSafely");
    }
}

// Item ids are fixed method numbers, not display order: "6+2 Pattern" is 4 while "4+2 Pattern" is
// 9. combinationMethodForText answers with these ids, so an id must not change when items move.
void GrooveUI::fillCombinationSelector()
{
    // Clearing without notification keeps comboBoxChanged quiet while the list is rebuilt.
    combinationSelector->clear (juce::dontSendNotification);
    combinationSelector->addSectionHeading ("Blend");
    combinationSelector->addItem ("Mix 50/50", 1);
    combinationSelector->addItem ("A Dominant (75/25)", 6);
    combinationSelector->addItem ("B Dominant (25/75)", 7);
    combinationSelector->addItem ("Random Mix", 8);
    combinationSelector->addSeparator();
    combinationSelector->addSectionHeading ("Alternate");
    combinationSelector->addItem ("Alternate Eighths", 2);
    combinationSelector->addItem ("Alternate Bars", 3);
    combinationSelector->addItem ("4+4 Pattern", 5);
    combinationSelector->addSeparator();
    combinationSelector->addSectionHeading ("Complex");
    combinationSelector->addItem ("4+2 Pattern", 9);
    combinationSelector->addItem ("6+2 Pattern", 4);
    combinationSelector->addItem ("6+2 Alt Pattern", 12);
    combinationSelector->addItem ("10+2 Pattern", 13);
    combinationSelector->addItem ("10+6 Pattern", 14);
    combinationSelector->addItem ("14+2 Pattern", 10);
    combinationSelector->addItem ("30+2 Pattern", 11);
    // Id 0 selects nothing, so the dimmed "Method" caption shows.
    combinationSelector->setSelectedId (0, juce::dontSendNotification);
}

// Empties every request callback, so nothing the window assigned can be called through them from
// here on, as during destruction.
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
