/*
 * Takes file drags from the operating system, lights up while one hovers and hands each usable
 * dropped path to onFileDropped. isInterestedInFileDrag decides whether a drag is taken at all.
 * fileDragEnter and fileDragExit switch dragOver and statusText, which paint and getStatusText
 * read, and filesDropped resets both before passing the paths on.
 */
#include "components/FileDropZone.h"

#include "components/Palette.h"
#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"

FileDropZone::FileDropZone() = default;

bool FileDropZone::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        // When acceptsFile is set it alone decides; otherwise the extension list is matched, and
        // one accepted file is enough for the whole drag to be taken.
        if (acceptsFile ? acceptsFile (path) : Pulsekin::fileFromUserPath (path).hasFileExtension (".mid;.midi;.wav;.aiff;.flac"))
            return true;
    }
    return false;
}

void FileDropZone::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    statusText = "Drop to import groove";
    repaint();
}

void FileDropZone::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    statusText = "Drop MIDI/Audio Files Here";
    repaint();
}

void FileDropZone::filesDropped (const juce::StringArray& files, int, int)
{
    dragOver = false;
    statusText = "Drop MIDI/Audio Files Here";
    repaint();

    for (const auto& path : files)
    {
        const auto file = Pulsekin::fileFromUserPath (path);
        // Empty paths and folders are logged and skipped; any other path goes on whatever its
        // type, since the drag was taken as a whole once one file matched.
        if (path.isEmpty() || file.isDirectory())
        {
            Pulsekin::logLine ("FileDropZone: Invalid file dropped: " + path);
            continue;
        }
        Pulsekin::logLine ("FileDropZone: File dropped: " + path);
        if (onFileDropped)
            onFileDropped (path);
    }
}

void FileDropZone::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (dragOver ? Palette::atAlpha (Palette::surface, 0.1) : Palette::atAlpha (Palette::background, 0.02));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    const juce::Rectangle<int> textArea (10, 10, getWidth() - 20, getHeight() - 20);
    // While a drag hovers, only the highlight and the release hint are drawn.
    if (dragOver)
    {
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.2));
        g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 4.0f, 1.0f);
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.1));
        g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 3.0f);
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.9));
        g.setFont (Palette::font (11.0f));
        g.drawText ("Release to import", textArea, juce::Justification::centred, true);
        return;
    }

    // A small downward arrow above the text.
    const float cx = w / 2.0f;
    // The arrow's 14 px shaft starts 26 px above the middle, and the head's two strokes meet at
    // its lower tip.
    const float top = h / 2.0f - 26.0f;
    juce::Path arrow;
    arrow.startNewSubPath (cx, top);
    arrow.lineTo (cx, top + 14.0f);
    arrow.startNewSubPath (cx - 5.0f, top + 9.0f);
    arrow.lineTo (cx, top + 14.0f);
    arrow.lineTo (cx + 5.0f, top + 9.0f);
    g.setColour (Palette::atAlpha (Palette::textDim, 0.2));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));

    g.setColour (Palette::atAlpha (Palette::textDim, 0.3));
    g.setFont (Palette::font (10.0f));
    g.drawText ("Drop MIDI/Audio", textArea, juce::Justification::centred, true);
}
