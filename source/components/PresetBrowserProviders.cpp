/*
 * Supplies the preset browser with three sources of entries: a fixed table of groove combination
 * methods, the processor's velocity patterns and the processor's template library. Each provider
 * answers the same queries (categories, items in a category, an item's category, every item, a
 * category's description) by scanning its source again on each call. The two processor-backed
 * providers give empty results when there is no processor, or for velocity patterns no pattern
 * set. Descriptions come from static name-to-text tables, so a category with no row shows an empty
 * description.
 */
#include "components/PresetBrowserProviders.h"

#include "processor/TactwrightAudioProcessor.h"

#include <utility>

namespace
{
// One combination-method category: the name shown in the category list, its methods in display
// order, and the text shown as its description.
struct MethodCategory
{
    const char* name;
    juce::StringArray methods;
    const char* description;
};

// Built once on first use as a function-local static and shared by every CombinationMethodProvider
// query; the order here is the category order, and the methods joined in this order form
// getAllItems.
const std::vector<MethodCategory>& methodCategories()
{
    static const std::vector<MethodCategory> categories {
        { "Blend", { "Mix 50/50", "A Dominant (75/25)", "B Dominant (25/75)", "Random Mix" },
          "Averaging methods that mix the timing of both grooves simultaneously. Each step blends Groove A and B at the specified ratio." },
        { "Alternate", { "Alternate Eighths", "Alternate Bars", "4+4 Pattern" },
          "Switching methods that alternate between Groove A and B in equal segments. Creates a back-and-forth feel between two timing sources." },
        { "Complex", { "4+2 Pattern", "6+2 Pattern", "6+2 Alt Pattern", "10+2 Pattern", "10+6 Pattern", "14+2 Pattern", "30+2 Pattern" },
          "Unequal alternating patterns with asymmetric A/B ratios. The first number is steps from Groove A, the second from Groove B." },
    };
    return categories;
}

// Linear scan with exact, case-sensitive String comparison, so the first row whose name matches
// wins; a key with no row returns an empty C string, which callers turn into an empty
// juce::String.
const char* lookUp (const std::vector<std::pair<const char*, const char*>>& table, const juce::String& key)
{
    for (const auto& [name, text] : table)
        if (key == name)
            return text;
    return "";
}
} // namespace

//==============================================================================
juce::StringArray CombinationMethodProvider::getCategories() const
{
    juce::StringArray names;
    for (const auto& category : methodCategories())
        names.add (category.name);
    return names;
}

// Returns a copy of the stored method list; a category name that is not in the table gives an
// empty list, not an error.
juce::StringArray CombinationMethodProvider::getItemsInCategory (const juce::String& category) const
{
    for (const auto& entry : methodCategories())
        if (category == entry.name)
            return entry.methods;
    return {};
}

// An item found in no category reports "Unknown" rather than an empty string; if a method name
// were listed under two categories, the one earlier in the table would win.
juce::String CombinationMethodProvider::getCategoryForItem (const juce::String& item) const
{
    for (const auto& entry : methodCategories())
        if (entry.methods.contains (item))
            return entry.name;
    return "Unknown";
}

juce::StringArray CombinationMethodProvider::getAllItems() const
{
    juce::StringArray all;
    for (const auto& entry : methodCategories())
        all.addArray (entry.methods);
    return all;
}

juce::String CombinationMethodProvider::getCategoryDescription (const juce::String& category) const
{
    for (const auto& entry : methodCategories())
        if (category == entry.name)
            return entry.description;
    return {};
}

//==============================================================================
juce::StringArray VelocityPatternProvider::getCategories() const
{
    // The category names are a fixed VelocityPatterns list, but they are offered only once the
    // processor has its pattern set, so the browser shows no categories before then.
    if (processorRef == nullptr || processorRef->getVelocityPatterns() == nullptr)
        return {};
    return VelocityPatterns::getCategoryNames();
}

juce::StringArray VelocityPatternProvider::getItemsInCategory (const juce::String& category) const
{
    const auto* patterns = processorRef != nullptr ? processorRef->getVelocityPatterns() : nullptr;
    if (patterns == nullptr)
        return {};
    // A category's position in getCategoryNames is the index passed to the pattern set, so both
    // must keep the same order; a name that is not found (-1) yields an empty list instead of
    // being passed on.
    const int index = VelocityPatterns::getCategoryNames().indexOf (category);
    return index < 0 ? juce::StringArray() : patterns->getPatternNamesInCategory (index);
}

// Two different "not found" answers: an empty string when there is no pattern set, but "Unknown"
// when the set exists and no category lists the item.
juce::String VelocityPatternProvider::getCategoryForItem (const juce::String& item) const
{
    const auto* patterns = processorRef != nullptr ? processorRef->getVelocityPatterns() : nullptr;
    if (patterns == nullptr)
        return {};
    const auto categories = VelocityPatterns::getCategoryNames();
    for (int i = 0; i < categories.size(); ++i)
        if (patterns->getPatternNamesInCategory (i).contains (item))
            return categories[i];
    return "Unknown";
}

// The category count is re-read from getCategoryNames on each loop test; without a pattern set
// even "None" is left out, so the list is completely empty.
juce::StringArray VelocityPatternProvider::getAllItems() const
{
    const auto* patterns = processorRef != nullptr ? processorRef->getVelocityPatterns() : nullptr;
    if (patterns == nullptr)
        return {};
    juce::StringArray all { "None" };
    for (int i = 0; i < VelocityPatterns::getCategoryNames().size(); ++i)
        all.addArray (patterns->getPatternNamesInCategory (i));
    return all;
}

juce::String VelocityPatternProvider::getCategoryDescription (const juce::String& category) const
{
    // Keys must match the VelocityPatterns category names exactly, character for character; a
    // category missing from this table simply shows no description.
    static const std::vector<std::pair<const char*, const char*>> descriptions {
        { "Basic", "Uniform, accented, backbeat, and four-on-the-floor velocity patterns." },
        { "Kicks", "Kick drum patterns: downbeats, four-on-the-floor, boom bap, half-time, syncopated, and R&B variations." },
        { "Snares", "Snare patterns: backbeats, ghost notes, flams, and accent variations (beat 2 vs beat 4 emphasis)." },
        { "Hats", "Hi-hat patterns: offbeats, eighth notes, sixteenths, open/closed variations, and accent placements." },
        { "Genre", "Hip-hop, jazz, house, techno, drum & bass, and dubstep velocity patterns." },
        { "World", "Samba, bossa nova, reggae, afrobeat, djembe, highlife, dancehall, dabke, taiko, and bhangra -- broken out per drum voice." },
        { "Dynamic", "Crescendo, decrescendo, wave, and pulse shapes that change velocity over time." },
        { "Accent", "Accent every 2, 3, 5, or 7 steps, plus syncopated accents for polyrhythmic feels." },
        { "Experimental", "Pseudo-random, Fibonacci, Euclidean, and stutter velocity distributions." },
        { "Fills", "Kick fills, snare rolls, building fills, and pickups for transitions. 3 empty bars + fill bar(s)." },
    };
    return lookUp (descriptions, category);
}

//==============================================================================
juce::StringArray TemplatePresetProvider::orderCategories (const juce::StringArray& library)
{
    // Exact-name tests: "Factory Presets" and "Showcase" go to the front, "Custom Grooves", "User"
    // and "Custom" to the back, and every other name in between.
    const auto isFirst = [] (const juce::String& c) { return c == "Factory Presets" || c == "Showcase"; };
    const auto isLast = [] (const juce::String& c) { return c == "Custom Grooves" || c == "User" || c == "Custom"; };
    juce::StringArray first, middle, last;
    // One pass keeps the library's order inside each group. Example: {"User", "Hybrid",
    // "Showcase", "90sSampler"} gives first {"Showcase"}, middle {"Hybrid", "90sSampler"}, last
    // {"User"}, returned as {"Showcase", "Hybrid", "90sSampler", "User"}.
    for (const auto& category : library)
        (isFirst (category) ? first : isLast (category) ? last : middle).add (category);
    first.addArray (middle);
    first.addArray (last);
    return first;
}

juce::StringArray TemplatePresetProvider::getCategories() const
{
    // Only the category list is regrouped; the items inside each category come straight from the
    // library in its own order.
    return processorRef != nullptr ? orderCategories (processorRef->getTemplateLibrary().getCategories()) : juce::StringArray();
}

juce::StringArray TemplatePresetProvider::getItemsInCategory (const juce::String& category) const
{
    return processorRef != nullptr ? processorRef->getTemplateLibrary().getTemplateNamesInCategory (category) : juce::StringArray();
}

juce::String TemplatePresetProvider::getCategoryForItem (const juce::String& item) const
{
    return processorRef != nullptr ? processorRef->getTemplateLibrary().getTemplateCategory (item) : juce::String();
}

juce::StringArray TemplatePresetProvider::getAllItems() const
{
    // The full list comes from a separate processor call rather than from joining the per-category
    // lists.
    return processorRef != nullptr ? processorRef->getAvailableTemplates() : juce::StringArray();
}

juce::String TemplatePresetProvider::getCategoryDescription (const juce::String& category) const
{
    // Shared texts so the alias names (the two front categories, and the three user categories)
    // show the same description.
    static const char* const showcase = "Curated showcase grooves demonstrating the range of timing feels available in Pulsekin.";
    static const char* const users = "User-created and imported grooves saved to your personal library.";
    static const std::vector<std::pair<const char*, const char*>> descriptions {
        { "12BitClassic", "The iconic 12-bit swing algorithm that defined hip-hop. Gritty, humanized feel from the father of the drum machine's legendary 1988 workstation." },
        { "90sSampler", "The 16-bit successor to the 12-bit classic. Same signature swing DNA with tighter timing - the workhorse of golden-era hip-hop, R&B, and jungle." },
        { "AnalogDrumBox", "A compact analog drum machine from 2012 with a built-in step sequencer. Unique push-pull swing character bridging vintage analog warmth with modern sequencing precision." },
        { "ClassicSeq", "Tight 8-bit step sequencer from one of the first MIDI drum machines (1984). Grid-locked timing that shaped synth-pop and new wave." },
        { "ModernSeq", "Ultra-precise modern step sequencer from a 2020 American analog synth. Crisp, tight timing with a subtle contemporary groove feel." },
        { "NuclearDrumMachine", "Rock-solid timing from the pioneering 1982 digital drum machine. Punchy 8-bit groove engine behind countless '80s pop and new wave hits." },
        { "VintageSampler", "Warm, crunchy 12-bit character from the iconic 1987 sampling drum machine. The gritty groove backbone of East Coast hip-hop." },
        { "Hybrid", "Fusion grooves combining the feel of two different drum machines. Alternating patterns merge the character of both sources for unique, layered timing." },
        { "Factory Presets", showcase },
        { "Showcase", showcase },
        { "Custom Grooves", users },
        { "User", users },
        { "Custom", users },
        { "Imported", "Grooves extracted from imported MIDI files. The original timing and velocity feel preserved from external sources." },
    };
    return lookUp (descriptions, category);
}
