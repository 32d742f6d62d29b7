// Loads the installed Pulsekin VST3 as a host would, plays four bars at 120 BPM and writes what it
// played to a standard MIDI file; then renders the plug-in's window (built from the same core
// library as the bundle) off-screen into a PNG next to it.
//
//   pulsekin_demo [bundle] [output.mid]

#include "hosting/HostedPlugin.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// The window as a user first sees it, at its native size; no display is needed.
bool writeEditorPicture (const juce::File& target)
{
    // A fresh in-process processor, separate from the loaded bundle, prepared at 48 kHz and 512
    // samples before its editor is built.
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;

    // A snapshot of the editor's whole bounds, clipped to them, at scale 1.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // Deleted first because FileOutputStream appends to an existing file.
    target.deleteFile();
    juce::FileOutputStream stream (target);
    // True only if the stream opened and the PNG encoder wrote the image.
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    // Keeps the JUCE GUI subsystem alive for all of main, for both the plug-in hosting and the
    // off-screen editor.
    const juce::ScopedJuceInitialiser_GUI juce;

    // The demo's plug-in instance keeps its preset tree out of the user's own folder.
    if (std::getenv ("PULSEKIN_PRESETS_ROOT") == nullptr)
    {
        const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pulsekin-demo-presets");
       #if JUCE_WINDOWS
        _putenv_s ("PULSEKIN_PRESETS_ROOT", scratch.getFullPathName().toRawUTF8());
       #else
        setenv ("PULSEKIN_PRESETS_ROOT", scratch.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Argument paths are resolved against the working folder, and absolute paths stay as given.
    // With no arguments the tool uses Pulsekin.vst3 under ~/.vst3 and writes pulsekin-demo.mid in
    // the working folder.
    const juce::File bundle = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                       : home.getChildFile (".vst3").getChildFile ("Pulsekin.vst3");
    const juce::File output = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                       : juce::File::getCurrentWorkingDirectory().getChildFile ("pulsekin-demo.mid");

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double bpm = 120.0;
    constexpr int bars = 4;

    juce::String error;
    auto plugin = loadVst3Plugin (bundle, sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "Could not load %s: %s\n", bundle.getFullPathName().toRawUTF8(), error.toRawUTF8());
        return 1;
    }

    const auto description = plugin->getPluginDescription();

    HostTransport transport;
    transport.bpm = bpm;
    transport.sampleRate = sampleRate;
    // 48000 * 60 / 120 * 4 = 96000 samples per bar.
    const auto samplesPerBar = static_cast<int> (sampleRate * 60.0 / bpm * 4.0);
    // Rounds up to whole blocks: 4 bars are 384000 samples, which is exactly 750 blocks; any
    // remainder would add one more block.
    const int blocks = (samplesPerBar * bars + blockSize - 1) / blockSize;
    const auto events = playBlocks (*plugin, transport, blocks, blockSize);
    plugin->releaseResources();

    // lowest starts above the largest velocity (127) and highest starts at 0, so the first note-on
    // sets both. If there are no notes, the report prints 0 instead of 128.
    int notes = 0, lowest = 128, highest = 0;
    juce::String firstNotes;
    for (const auto& event : events)
    {
        if (! event.message.isNoteOn())
            continue;
        ++notes;
        lowest = juce::jmin (lowest, static_cast<int> (event.message.getVelocity()));
        highest = juce::jmax (highest, static_cast<int> (event.message.getVelocity()));
        // Collects the sample positions of the first four note-ons as a comma-separated list.
        if (notes <= 4)
            firstNotes << (firstNotes.isEmpty() ? "" : ", ") << juce::String (event.sample);
    }

    if (! writeEventsAsMidiFile (events, sampleRate, bpm, output))
    {
        std::fprintf (stderr, "Could not write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("\n=== Pulsekin demo ===\n");
    std::printf ("Plug-in:   %s %s by %s (%s, %s)\n", description.name.toRawUTF8(), description.version.toRawUTF8(),
                 description.manufacturerName.toRawUTF8(), description.pluginFormatName.toRawUTF8(),
                 description.category.toRawUTF8());
    std::printf ("Played:    %d bars at %.0f BPM, %.0f Hz, %d-sample blocks\n", bars, bpm, sampleRate, blockSize);
    std::printf ("Notes:     %d (note 36, channel 1), velocities %d..%d\n", notes, notes > 0 ? lowest : 0, highest);
    std::printf ("First at:  samples %s\n", firstNotes.toRawUTF8());
    std::printf ("MIDI file: %s\n", output.getFullPathName().toRawUTF8());

    // The picture takes the MIDI file's name with a .png extension.
    const auto picture = output.withFileExtension (".png");
    if (! writeEditorPicture (picture))
    {
        std::fprintf (stderr, "Could not write %s\n", picture.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("Window:    %s\n", picture.getFullPathName().toRawUTF8());
    // Exits with 1 when the plug-in played no note-ons, even though both files were written.
    return notes > 0 ? 0 : 1;
}
