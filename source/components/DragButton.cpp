/*
 * Turns a press into a temporary MIDI file and a drag into a hand-off of that file. mouseDown asks
 * the processor to export the groove and keeps the path only if the file exists. mouseDrag starts
 * the drag once the pointer has moved more than 5 pixels, through a JUCE drag container or else
 * through startExternalDrag. mouseUp queues the file with the shared TemporaryExportFiles and
 * forgets the path. preCreatedFile and isDragging carry the state from press to release.
 */
#include "components/DragButton.h"

#include "components/Palette.h"
#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

DragButton::DragButton (TactwrightAudioProcessor& p) : juce::Button ("MIDI_Export"), processor (p)
{
    setSize (120, 35);
    // Pressing the button leaves keyboard focus where it was.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // Default outward drag: the operating system's file drag of the one path, with moving the file
    // not allowed.
    startExternalDrag = [this] (const juce::String& path)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ path }, false, this);
    };
    showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
    };
}

void DragButton::mouseDown (const juce::MouseEvent& e)
{
    juce::Button::mouseDown (e);
    // The base class runs first so the pressed look updates; a disabled button logs and prepares
    // no file.
    if (! isEnabled())
    {
        Pulsekin::logLine ("DragButton: Button is disabled");
        return;
    }

    mouseDownPosition = e.getPosition();
    const auto path = processor.exportMidiToTempFile();
    // Every press exports anew; an empty path, or one whose file is missing, is stored as empty,
    // and mouseDrag reads that as a failed export.
    preCreatedFile = path.isNotEmpty() && juce::File (path).existsAsFile() ? path : juce::String();
}

void DragButton::mouseDrag (const juce::MouseEvent& e)
{
    // isDragging makes the drag start only once per press.
    if (! isEnabled() || isDragging)
        return;
    // The distance is rounded: a move of (3, 4) is 5 px and is ignored, while (4, 4) is about
    // 5.66, rounds to 6 and starts the drag.
    if (juce::roundToInt (mouseDownPosition.getDistanceFrom (e.getPosition())) <= 5)
        return;

    if (preCreatedFile.isNotEmpty() && juce::File (preCreatedFile).existsAsFile())
    {
        isDragging = true;
        repaint();
        startDrag();
        return;
    }

    // A path that was prepared but whose file is gone is dropped without a message; the warning
    // below comes only when no path is held.
    const bool wasPrepared = preCreatedFile.isNotEmpty();
    preCreatedFile.clear();
    if (wasPrepared)
        return;

    // Nothing could be written: say where, so a full disk or a locked folder can be found.
    if (showWarning)
        showWarning ("Export Failed", "Could not write the groove as a MIDI file to the temporary folder ("
                                          + juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
                                          + "). Check that it exists and can be written to.");
}

void DragButton::startDrag()
{
    const juce::File file (preCreatedFile);
    if (! file.existsAsFile())
        return;

    // Inside a JUCE drag container the drag carries a description object and a drawn image and may
    // leave for other windows; without one it goes straight to startExternalDrag.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        juce::DynamicObject::Ptr description (new juce::DynamicObject());
        description->setProperty ("type", "midiFile");
        description->setProperty ("filePath", file.getFullPathName());
        // fileName is the text after the last backslash, or the whole path when there is none.
        description->setProperty ("fileName", file.getFullPathName().fromLastOccurrenceOf ("\\", false, false));
        container->startDragging (juce::var (description.get()), this, juce::ScaledImage (createDragImage()), true);
        return;
    }

    if (startExternalDrag)
        startExternalDrag (file.getFullPathName());
}

void DragButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
    // Every press that prepared a file ends here, dragged or not: the file is queued for deletion
    // deletionDelayMilliseconds (10 s) later and forgotten, so the next press exports afresh.
    if (preCreatedFile.isNotEmpty())
    {
        temporaryFiles->scheduleDeletion (juce::File (preCreatedFile), deletionDelayMilliseconds);
        preCreatedFile.clear();
    }
    if (isDragging)
    {
        isDragging = false;
        repaint();
    }
}

juce::Image DragButton::createDragImage()
{
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, 120.0f, 40.0f);
    g.setColour (Palette::atAlpha (Palette::electricCyan, 0.6));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (Palette::atAlpha (Palette::electricCyan, 0.9));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
    g.setColour (Palette::atAlpha (Palette::textBright, 0.95));
    g.setFont (Palette::font (10.0f));
    g.drawText ("MIDI Groove", area, juce::Justification::centred);
    return image;
}

void DragButton::paintButton (juce::Graphics& g, bool highlighted, bool pressed)
{
    const bool enabled = isEnabled();
    juce::Colour fill, outline;
    // Pressing or dragging wins over disabled, which wins over hover; idle and disabled use the
    // same colours, and the disabled look comes from the overlay drawn last.
    if ((pressed && enabled) || isDragging)
        fill = Palette::atAlpha (Palette::electricCyan, 0.4), outline = Palette::atAlpha (Palette::electricCyan, 0.8);
    else if (! enabled)
        fill = Palette::atAlpha (Palette::surface, 0.08), outline = Palette::atAlpha (Palette::textDim, 0.15);
    else if (highlighted)
        fill = Palette::atAlpha (Palette::electricCyan, 0.15), outline = Palette::atAlpha (Palette::electricCyan, 0.4);
    else
        fill = Palette::atAlpha (Palette::surface, 0.08), outline = Palette::atAlpha (Palette::textDim, 0.15);

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (bounds, 6.0f, 0.5f);

    const auto textColour = enabled ? Palette::atAlpha (Palette::textBright, 0.95) : Palette::atAlpha (Palette::textDim, 0.4);
    // At the 120 px default width: t = 100 and icon = 22, so the text spans x 12 to 90 and the
    // arrow's square starts at 100 + 10 - 22 = 88.
    const int t = juce::jmax (getWidth() - 20, 0);
    const int icon = juce::jmin (t, 22);
    g.setColour (textColour);
    g.setFont (Palette::font (10.0f));
    g.drawText ("Export MIDI", 12, 0, t - icon, getHeight(), juce::Justification::centredLeft, true);

    // A right-pointing arrow: shaft and head.
    const juce::Rectangle<float> square ((float) (t + 10 - icon), 0.0f, (float) icon, (float) getHeight());
    const auto c = square.getCentre();
    // With a 22 px square, half = 6.6: the shaft runs from 6.6 px left of the centre to 1.98 px
    // right of it, and the head's tip is 6.6 px right.
    const float half = juce::jmin (square.getWidth(), square.getHeight()) * 0.3f;
    g.drawLine (c.x - half, c.y, c.x + half * 0.3f, c.y, 2.0f);
    juce::Path head;
    head.addTriangle (c.x + half * 0.1f, c.y - half * 0.6f, c.x + half, c.y, c.x + half * 0.1f, c.y + half * 0.6f);
    g.fillPath (head);

    if (isDragging)
    {
        g.setColour (Palette::atAlpha (Palette::electricCyan, 0.4));
        g.drawRoundedRectangle (bounds.expanded (3.0f), 8.0f, 2.0f);
    }
    if (! enabled)
    {
        g.setColour (Palette::atAlpha (Palette::background, 0.5));
        g.fillRoundedRectangle (bounds, 6.0f);
    }
}
