#pragma once

#include "components/ActiveStepsSlider.h"
#include "components/BrowserTriggerComboBox.h"
#include "components/DragButton.h"
#include "components/FileDropZone.h"
#include "components/GrooveEditor.h"
#include "components/GroupedBlockMicrotimingPanel.h"
#include "components/ParameterKnob.h"
#include "components/PresetBrowserDataProvider.h"
#include "engine/BlockMessages.h"
#include "components/StandaloneTransportBar.h"
#include "editor/InputGroovePanel.h"
#include "components/StepGridOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TactwrightAudioProcessor;

// The main panel: always 1200 x 700 in its own coordinates (the window scales it). It holds every
// control and talks to the processor only through the request callbacks the window assigns and
// the processor's notifications.
class GrooveUI : public juce::Component,
                 public juce::MessageListener,
                 private juce::ComboBox::Listener,
                 private juce::Button::Listener,
                 private juce::Slider::Listener,
                 private juce::ChangeListener,
                 private juce::Timer,
                 public StepGridOwner
{
public:
    explicit GrooveUI (TactwrightAudioProcessor* processor);
    ~GrooveUI() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

    // The live swing, depth (in percent) and magnetism into the knobs, without notification.
    void updateParameterControls();
    void showSelectedVelocityPattern();
    ParameterKnob* getSwingKnob() const noexcept { return swingKnob.get(); }
    ParameterKnob* getVelocityDepthKnob() const noexcept { return velocityDepthKnob.get(); }
    ParameterKnob* getMagnetismKnob() const noexcept { return magnetismKnob.get(); }
    ActiveStepsSlider* getActiveStepsSlider() const noexcept { return activeStepsSlider.get(); }
    // Grid rebuilds so far (the throttle lets at most one through per 33 ms).
    int getGridRefreshCount() const noexcept { return gridRefreshCount; }

    // Requests to the processor, assigned by the editor window; empty until then.
    std::function<void (const juce::String&)> onTemplateChangeRequested;
    std::function<void (const juce::String&)> onVelocityPatternRequested;
    std::function<void (float)> onSwingChangeRequested;
    std::function<void (float)> onVelocityDepthChangeRequested;
    std::function<void (float)> onBeatMagnetismChangeRequested;
    std::function<void (int)> onActiveStepsChangeRequested;
    std::function<void()> onUndoRequested;
    std::function<void()> onRedoRequested;
    // True when the file's groove was imported into the library.
    std::function<bool (const juce::String&)> onMidiImportRequested;
    std::function<void (float)> onScaleChangeRequested;
    void resetRequestCallbacks();

    // The MIDI output list's entry on a machine without output ports.
    static constexpr const char* noMidiOutputPortText = "No MIDI output port found";

    // Filling the selectors from the processor's library and pattern catalogue.
    void populateTemplateSelector();
    void refreshTemplateList();
    void populateGrooveBSelector();
    void refreshVelocityPatternList();
    void autoSelectTemplate (const juce::String& name);
    void updateCombineButtonState();
    void performGrooveCombination();
    // The combination method a method's text names (its item id for every listed method).
    static int combinationMethodForText (const juce::String& text);

    void setSelectedTemplate (const juce::String& name);
    void setSelectedGroove2 (const juce::String& name);
    void setSelectedCombinationMethod (int methodId);
    juce::String getSelectedTemplate() const { return selectedTemplate; }
    juce::String getSelectedGroove2() const { return selectedGroove2; }
    int getSelectedCombinationMethod() const noexcept { return selectedCombinationMethod; }

    // Rebuilds the grid's display and repaints it.
    void refreshGrooveDisplay();
    void refreshStepGridNow();
    void updateScaleButtonText();
    void handleGrooveMessage (const juce::Message& message);

    //==============================================================================
    // Actions on the groove as a whole, the file drop, saving, and grouped blocks.
    void clearGroove();
    void infectifyGroove();
    void refreshAfterGrooveChange();
    void handleDroppedFile (const juce::String& path);
    void importMidiFileFromDrop (const juce::String& path);
    void importAudioFileFromDrop (const juce::String& path);
    void handleTemplateSelected();
    void showSaveGrooveDialog();
    // What the save dialog's buttons do: result 1 saves under the typed name (trimmed; a default
    // name when empty) in the chosen category.
    void handleSaveDialogResult (int result, const juce::String& typedName, const juce::String& category);
    bool saveGroove (const juce::String& name, const juce::String& category);
    static juce::String defaultGrooveName();
    void sendBlockMessage (BlockMessage* message);
    void handleMessage (const juce::Message& message) override;

    // Opens the preset browser over the panel (none while one is open).
    // Browsing Groove A or the velocity patterns changes what plays: what is heard while the browser
    // is open is a preview, and closing it without a choice gives back the groove from before.
    bool openPresetBrowser (std::unique_ptr<PresetBrowserDataProvider> provider, std::function<void (const juce::String&)> onSelected,
                            bool previewsTheGroove = false);
    void browseGrooveA();
    void browseVelocityPatterns();
    void browseGrooveB();
    void browseCombinationMethods();

    // Warning boxes go through here; tests put their own recorder in.
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;
    // Questions too: `answer` is told whether the user confirmed (with `confirmText`) or cancelled.
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                        std::function<void (bool confirmed)> answer)> askToConfirm;

    GrooveEditor* getStepGrid() const noexcept { return grooveEditor.get(); }
    FileDropZone* getFileDropZone() const noexcept { return fileDropZone.get(); }
    juce::TextButton* getClearButton() const noexcept { return clearButton.get(); }
    juce::TextButton* getInfectifyButton() const noexcept { return infectifyButton.get(); }
    juce::TextButton* getSaveButton() const noexcept { return saveButton.get(); }
    StandaloneTransportBar* getTransportBar() const noexcept { return transportBar.get(); }
    InputGroovePanel* getInputGroovePanel() const noexcept { return inputGroovePanel.get(); }
    juce::TextButton* getScaleButton() const noexcept { return scaleButton.get(); }
    GroupedBlockMicrotimingPanel* getMicrotimingPanel() const noexcept override { return groupedBlockMicrotimingPanel.get(); }

    // From the step grid.
    void updateSelectionState (const std::vector<int>& selectedSteps) override;
    void createGroupedBlockFromSelection() override;
    BrowserTriggerComboBox* getGrooveASelector() const noexcept { return grooveTemplateSelector.get(); }
    BrowserTriggerComboBox* getGrooveBSelector() const noexcept { return groove2Selector.get(); }
    BrowserTriggerComboBox* getVelocityPatternSelector() const noexcept { return velocityPatternSelector.get(); }
    BrowserTriggerComboBox* getCombinationSelector() const noexcept { return combinationSelector.get(); }
    juce::TextButton* getCombineButton() const noexcept { return combineButton.get(); }

    static constexpr int nativeWidth = 1200;
    static constexpr int nativeHeight = 700;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void reactToChange (int changeType);
    void showScaleMenu();
    void wireControls();
    void buttonClicked (juce::Button* button) override;
    // Category headings and template items, in the given category order, ids from firstId.
    void addTemplatesByCategory (juce::ComboBox& box, int firstId, bool factoryFirst);
    static bool selectItemWithText (juce::ComboBox& box, const juce::String& text);
    // The id of the first item with exactly this text; 0 when there is none.
    static int itemIdWithText (const juce::ComboBox& box, const juce::String& text);
    void showBrowsedChoice (juce::ComboBox& box, const juce::String& name);
    void markGridForRebuild();

    void createHeaderControls();
    void createKnobs();
    void createMidiOutputControls();
    void initializeComponentPropertiesSafely();
    void fillCombinationSelector();
    void layOutMidiOutputControls();
    void wireActions();
    // The grid's division chooser and the active-steps slider show the groove as it plays now.
    void syncDivisionAndActiveSteps();
    void clearBlockPanels();

    TactwrightAudioProcessor* processorRef = nullptr;
    std::unique_ptr<BrowserTriggerComboBox> grooveTemplateSelector, velocityPatternSelector, groove2Selector, combinationSelector;
    std::unique_ptr<juce::TextButton> combineButton, clearButton, infectifyButton, scaleButton, saveButton;
    std::unique_ptr<ParameterKnob> swingKnob, velocityDepthKnob, magnetismKnob;
    std::unique_ptr<ActiveStepsSlider> activeStepsSlider;
    std::unique_ptr<GrooveEditor> grooveEditor;
    std::unique_ptr<DragButton> midiExportButton;
    std::unique_ptr<FileDropZone> fileDropZone;
    std::unique_ptr<GroupedBlockMicrotimingPanel> groupedBlockMicrotimingPanel;
    std::unique_ptr<StandaloneTransportBar> transportBar; // Standalone app only
    std::unique_ptr<InputGroovePanel> inputGroovePanel;
    std::unique_ptr<juce::ToggleButton> midiOutputEnabledToggle;
    std::unique_ptr<juce::ComboBox> midiDeviceSelector;
    std::unique_ptr<juce::Slider> midiChannelSlider, midiBaseNoteSlider;
    std::unique_ptr<juce::Label> midiOutputLabel, midiChannelLabel, midiBaseNoteLabel;
    juce::TooltipWindow tooltipWindow { this, 700 };
    int gridRefreshCount = 0;
    bool suppressSelectionCallbacks = true;
    bool initialised = false;
    juce::String selectedTemplate, selectedGroove2;
    int selectedCombinationMethod = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveUI)
};
