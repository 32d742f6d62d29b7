/*
 * Finds one sample file for each of the four drum voices in kit folders. Each folder's drumkit.xml
 * is parsed, its instruments are matched to voices by name patterns tried in order, and the file
 * of the loudest velocity layer is taken. installedDrumKits scans the kits folder once and keeps
 * only kits with all four voices. colomboKit returns fixed file paths without checking that they
 * exist.
 */
#include "support/DrumKits.h"

#include <functional>
#include <optional>

namespace
{
// Instrument names by voice, most specific first; hand-percussion kits play the same roles.
const std::map<DrumVoice, juce::StringArray>& namePatterns()
{
    // A map iterates in enum order (kick, snare, closedHat, openHat). Within a voice the patterns
    // are tried in order, so "closed hh" gets a chance before the bare word "closed".
    static const std::map<DrumVoice, juce::StringArray> patterns {
        { DrumVoice::kick, { "kick", "bass drum", "bassdrum", "cajon thump", "djembe1 bass" } },
        { DrumVoice::snare, { "snare", "cajon slap", "djembe1 slap" } },
        { DrumVoice::closedHat, { "closed hh", "hat closed", "hihat closed", "hi-hat closed", "hat 1 cl", "closed", "maraca", "bell hit" } },
        { DrumVoice::openHat, { "open hh", "hat open", "hat opened", "hi-hat open", "hat 1 op", "hat op", "open", "tambourine", "bell mute" } },
    };
    return patterns;
}

// The loudest layer's sample of an instrument (the layer that covers the top velocity).
juce::File loudestLayer (const juce::XmlElement& instrument, const juce::File& folder)
{
    juce::File best;
    double bestMax = -1.0;
    // The lookup recurses through any nesting to reach the layers. A layer without "max" counts as
    // 1. The strict > keeps the first of equal layers and skips files that don't exist.
    std::function<void (const juce::XmlElement&)> visit = [&] (const juce::XmlElement& element)
    {
        for (auto* child : element.getChildIterator())
        {
            if (child->hasTagName ("layer"))
            {
                const auto file = child->getChildElementAllSubText ("filename", {}).trim();
                const double max = child->getChildElementAllSubText ("max", "1").getDoubleValue();
                if (file.isNotEmpty() && max > bestMax && folder.getChildFile (file).existsAsFile())
                {
                    best = folder.getChildFile (file);
                    bestMax = max;
                }
            }
            else
            {
                visit (*child);
            }
        }
    };
    visit (instrument);
    // Older kits name one file on the instrument itself.
    if (bestMax < 0.0)
        if (const auto file = instrument.getChildElementAllSubText ("filename", {}).trim(); file.isNotEmpty())
            best = folder.getChildFile (file);
    return best;
}

std::optional<DrumKit> readKit (const juce::File& folder)
{
    const auto xml = juce::XmlDocument::parse (folder.getChildFile ("drumkit.xml"));
    if (xml == nullptr)
        return std::nullopt;
    const auto* list = xml->getChildByName ("instrumentList");
    if (list == nullptr)
        return std::nullopt;

    DrumKit kit;
    kit.name = folder.getFileName();
    for (const auto& [voice, patterns] : namePatterns())
        for (const auto& pattern : patterns)
        {
            // Once a pattern has found a sample for this voice, the remaining, less specific
            // patterns are skipped.
            if (kit.samples.count (voice) > 0)
                break;
            for (auto* instrument : list->getChildWithTagNameIterator ("instrument"))
            {
                const auto name = instrument->getChildElementAllSubText ("name", {}).toLowerCase();
                // One clean hit per voice: no rolls, flams or rim shots standing in for a snare.
                if (! name.contains (pattern) || (voice == DrumVoice::closedHat && name.contains ("open"))
                    || (voice == DrumVoice::kick && name.contains ("snare"))
                    || name.contains ("roll") || name.contains ("flam") || name.contains ("rim"))
                    continue;
                // An instrument whose files are all missing is skipped, so the next instrument
                // matching this pattern can still supply the voice.
                if (const auto sample = loudestLayer (*instrument, folder); sample.existsAsFile())
                {
                    kit.samples[voice] = sample;
                    break;
                }
            }
        }
    // A kit missing any of the four voices is left out entirely.
    if (kit.samples.size() != 4)
        return std::nullopt;
    return kit;
}
} // namespace

juce::File hydrogenDrumKitsFolder() { return juce::File ("/usr/share/hydrogen/data/drumkits"); }

DrumKit colomboKit()
{
    const auto folder = hydrogenDrumKitsFolder().getChildFile ("ColomboAcousticDrumkit");
    return { "ColomboAcousticDrumkit",
             { { DrumVoice::kick, folder.getChildFile ("bassdrum-4mics-br-stereo-normal3.flac") },
               { DrumVoice::snare, folder.getChildFile ("snare-opaque-normal-mic-normal_shot2.flac") },
               { DrumVoice::closedHat, folder.getChildFile ("hihat-closed-1.flac") },
               { DrumVoice::openHat, folder.getChildFile ("hihat-open-1.flac") } } };
}

const std::vector<DrumKit>& installedDrumKits()
{
    // A function-local static is built only once, even across threads. Sorting the folders fixes
    // the kit order, which randomDrumLoops relies on to cycle through kits.
    static const std::vector<DrumKit> kits = []
    {
        std::vector<DrumKit> found;
        auto folders = hydrogenDrumKitsFolder().findChildFiles (juce::File::findDirectories, false);
        folders.sort();
        for (const auto& folder : folders)
            if (auto kit = readKit (folder))
                found.push_back (std::move (*kit));
        return found;
    }();
    return kits;
}
