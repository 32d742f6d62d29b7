/*
 * Shared helpers for the groove command-line tool. They build a processor over a MIDI port system
 * with no ports, resolve paths against the working folder, report progress on stderr, lay out
 * column-aligned tables and print prefixed lines. Progress checks once, when it is constructed,
 * whether stderr is a terminal. Call advance once per item and finish after the last one.
 */
#include "CliSupport.h"

#include "processor/MidiOutputPort.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cstdio>
#if JUCE_WINDOWS
 #include <io.h>
 // Windows spellings of isatty and fileno, so the same calls compile on every platform.
 #define isatty _isatty
 #define fileno _fileno
#else
 #include <unistd.h>
#endif

namespace GrooveCli
{
namespace
{
// Lists no ports and opens none.
class NoMidiPorts : public MidiOutputPortSystem
{
public:
    std::vector<MidiOutputPortInfo> availablePorts() override { return {}; }
    std::unique_ptr<MidiOutputPort> openPort (const juce::String&) override { return nullptr; }
};
} // namespace

std::unique_ptr<TactwrightAudioProcessor> createProcessor()
{
    auto processor = std::make_unique<TactwrightAudioProcessor> (std::make_shared<NoMidiPorts>());
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

juce::File fileFromArgument (const std::string& path)
{
    // getChildFile resolves a relative path from the working folder and keeps an absolute one as
    // given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (path.c_str())));
}

Progress::Progress (int count) : total (count), terminal (isatty (fileno (stderr)) != 0) {}

void Progress::advance (const juce::String& item)
{
    ++done;
    if (! terminal)
    {
        std::fprintf (stderr, "[%d/%d] %s\n", done, total, item.toRawUTF8());
        return;
    }
    const int width = 30;
    // The bar is 30 cells wide: with 3 of 8 items done it fills 3*30/8 = 11 cells, and a total of
    // 0 shows a full bar.
    const int filled = total > 0 ? done * width / total : width;
    // The carriage return redraws the bar on the same line, and the item name is padded or cut to
    // 40 characters so a shorter name covers the previous one.
    std::fprintf (stderr, "\r[%s%s] %d/%d %-40.40s", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString ("-", width - filled).toRawUTF8(), done, total, item.toRawUTF8());
    std::fflush (stderr);
}

void Progress::finish()
{
    // Ends the redrawn line so that later output starts on a fresh line.
    if (terminal)
        std::fprintf (stderr, "\n");
}

juce::String formatTable (const juce::StringArray& header, const std::vector<juce::StringArray>& rows)
{
    std::vector<int> widths;
    for (const auto& cell : header)
        widths.push_back (cell.length());
    // The header sets the column count: extra cells in a row are ignored, and a short row's
    // missing cells read as empty strings.
    for (const auto& row : rows)
        for (int c = 0; c < row.size() && c < (int) widths.size(); ++c)
            widths[(size_t) c] = juce::jmax (widths[(size_t) c], row[c].length());

    const auto line = [&widths] (const juce::StringArray& cells)
    {
        juce::String text;
        for (int c = 0; c < (int) widths.size(); ++c)
            text << cells[c].paddedRight (' ', widths[(size_t) c]) << (c + 1 < (int) widths.size() ? "  " : "");
        // Trims the trailing spaces that padding adds to the last column.
        return text.trimEnd() + "\n";
    };
    juce::String table = line (header);
    juce::StringArray rule;
    for (const auto width : widths)
        rule.add (juce::String::repeatedString ("-", width));
    table << line (rule);
    for (const auto& row : rows)
        table << line (row);
    return table;
}

void printLine (const juce::String& text)
{
    std::fputs ((text + "\n").toRawUTF8(), stdout);
}

void printError (const juce::String& text)
{
    std::fputs (("pulsekin-groove: " + text + "\n").toRawUTF8(), stderr);
}
} // namespace GrooveCli
