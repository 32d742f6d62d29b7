#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where MIDI and audio files are dropped to import their groove. It takes a drag holding at least
// one file it knows (.mid, .midi, .wav, .aiff, .flac, any case) and hands every dropped file on;
// the main panel decides what each one is.
class FileDropZone : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     public juce::SettableTooltipClient
{
public:
    FileDropZone();

    std::function<void (const juce::String&)> onFileDropped;
    std::function<bool (const juce::String&)> acceptsFile;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isDragOver() const noexcept { return dragOver; }
    juce::String getStatusText() const { return statusText; }

    void paint (juce::Graphics& g) override;

private:
    bool dragOver = false;
    juce::String statusText { "Drop MIDI/Audio Files Here" };
};
