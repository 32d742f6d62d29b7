#pragma once

#include "processor/TemporaryExportFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TactwrightAudioProcessor;

// "Export MIDI": pressing it writes the groove to a temporary MIDI file; dragging it more than 5
// pixels hands that file to the operating system's drag and drop (onto a host track or a folder).
// The file is deleted 10 seconds after the button is released.
class DragButton : public juce::Button,
                   public juce::DragAndDropContainer
{
public:
    explicit DragButton (TactwrightAudioProcessor& processor);

    static constexpr int deletionDelayMilliseconds = 10000;

    // How a drag leaves the plug-in and how a failure is told: the operating system's file drag and
    // a message box, unless a test puts its own.
    std::function<bool (const juce::String& path)> startExternalDrag;
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;

    bool isDraggingFile() const noexcept { return isDragging; }
    juce::String getPreparedFile() const { return preCreatedFile; }
    TemporaryExportFiles& getTemporaryFiles() noexcept { return *temporaryFiles; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool pressed) override;

private:
    void startDrag();
    static juce::Image createDragImage();

    TactwrightAudioProcessor& processor;
    juce::SharedResourcePointer<TemporaryExportFiles> temporaryFiles;
    bool isDragging = false;
    juce::Point<int> mouseDownPosition;
    juce::String preCreatedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragButton)
};
