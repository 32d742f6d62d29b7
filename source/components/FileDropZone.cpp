#include "components/FileDropZone.h"

#include "components/Palette.h"

void FileDropZone::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (Palette::atAlpha (Palette::surface, 0.6));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (Palette::atAlpha (Palette::textDim, 0.3));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
    g.setColour (Palette::atAlpha (Palette::textDim, 0.7));
    g.setFont (Palette::font (12.0f));
    g.drawText ("Drop MIDI or audio files here", getLocalBounds(), juce::Justification::centred, true);
}
