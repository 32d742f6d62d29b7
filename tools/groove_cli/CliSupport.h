#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class TactwrightAudioProcessor;

namespace GrooveCli
{
// The plug-in's own processor, without MIDI ports (a command-line run must not open one).
std::unique_ptr<TactwrightAudioProcessor> createProcessor();

// A path as the user typed it, relative to the working folder.
juce::File fileFromArgument (const std::string& path);

// Progress on a terminal: a bar redrawn in place; otherwise one plain line per item.
class Progress
{
public:
    explicit Progress (int total);
    void advance (const juce::String& item);
    void finish();

private:
    int total, done = 0;
    bool terminal;
};

// A plain-text table with a header row, columns as wide as their widest cell.
juce::String formatTable (const juce::StringArray& header, const std::vector<juce::StringArray>& rows);

void printLine (const juce::String& text);
void printError (const juce::String& text);
} // namespace GrooveCli
