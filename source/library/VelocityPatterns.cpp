/*
 * Holds one process-wide catalogue of named velocity patterns and lays a chosen pattern over a
 * vector of step velocities. The first instance builds the catalogue through
 * VelocityPatternCatalogue::build on a private builder instance, and every instance then shares
 * that Catalogue by shared_ptr. createPattern adds core patterns and records each one's number in
 * two maps kept in step, while extended patterns get no number. Lookups try the id first and then
 * the display name. Only the last applied id and the depth belong to each instance.
 */
#include "library/VelocityPatterns.h"

#include "diagnostics/DiagnosticLog.h"

#include <cmath>

namespace
{
// Labels for getPatternsByCategory, indexed by category value from Basic (0) to Fills (9). Custom
// has no entry, so any loop over this table must stop at Fills.
const char* const groupLabels[] = { "Basic", "Kicks", "Snares", "Hats", "Genres", "World",
                                    "Dynamics", "Accents", "Experimental", "Fills" };
} // namespace

// The catalogue never changes, so one copy serves every instance in the process.
VelocityPatterns::VelocityPatterns() : catalogue (sharedCatalogue()) {}

std::shared_ptr<VelocityPatterns::Catalogue> VelocityPatterns::sharedCatalogue()
{
    // A function-local static is initialised once, even when the first calls come from several
    // threads. The lambda builds through the tag constructor because the public constructor calls
    // this function.
    static const std::shared_ptr<Catalogue> shared = []
    {
        VelocityPatterns builder { BuildCatalogue {} };
        return builder.catalogue;
    }();
    return shared;
}

VelocityPatterns::VelocityPatterns (BuildCatalogue) : catalogue (std::make_shared<Catalogue>())
{
    try
    {
        VelocityPatternCatalogue::build (*this);
    }
    catch (const std::exception& e)
    {
        // Patterns added before the throw are kept. ensureBasicPatterns then adds only whichever
        // of the two fallbacks is still missing, so after a failed build both Straight and Basic
        // Accent exist.
        Pulsekin::logLine (juce::String ("ERROR in VelocityPatterns constructor: ") + e.what());
        ensureBasicPatterns();
    }
}

void VelocityPatterns::ensureBasicPatterns()
{
    if (! hasPattern ("Straight"))
        createPattern (0, "Straight", "Straight", Basic, std::vector<float> (16, 0.8f), "Basic straight pattern");
    if (! hasPattern ("Basic Accent"))
        createPattern (36, "Basic Accent", "Basic Accent", Accent,
                       { 1.0f, 0.6f, 0.7f, 0.6f, 0.9f, 0.6f, 0.7f, 0.6f, 1.0f, 0.6f, 0.7f, 0.6f, 0.9f, 0.6f, 0.7f, 0.6f },
                       "Basic accent pattern");
}

void VelocityPatterns::insert (const juce::String& id, const juce::String& name, int category,
                               std::vector<float> values, const juce::String& description)
{
    auto pattern = std::make_unique<PatternDefinition>();
    pattern->id = id;
    pattern->name = name;
    pattern->category = category;
    pattern->length = static_cast<int> (values.size());
    pattern->values = std::move (values);
    pattern->description = description;
    // Map assignment replaces any pattern already stored under this id, and length always matches
    // the stored values.
    catalogue->patterns[id] = std::move (pattern);
}

void VelocityPatterns::createPattern (int number, const juce::String& id, const juce::String& name, int category,
                                      std::vector<float> values, const juce::String& description)
{
    if (id.isEmpty() || name.isEmpty() || values.empty())
    {
        Pulsekin::logLine ("ERROR: createPattern called with invalid parameters");
        return;
    }
    insert (id, name, category, std::move (values), description);
    // Both maps are written together so that getPatternNumber and getPatternIdForNumber answer
    // each other. Reusing a number points idForNumber at the newer id.
    catalogue->idForNumber[number] = id;
    catalogue->numberForId[id] = number;
}

void VelocityPatterns::addExtendedPattern (const juce::String& id, const juce::String& name, int category,
                                           std::vector<float> values, const juce::String& description)
{
    if (id.isEmpty() || name.isEmpty() || values.empty())
        return;
    insert (id, name, category, std::move (values), description);
}

const PatternDefinition* VelocityPatterns::findPattern (const juce::String& idOrName) const
{
    // An exact id match wins. Otherwise the first pattern in sorted id order whose display name
    // equals the text is returned, so text that is one pattern's id resolves to that pattern even
    // if it is also another pattern's name.
    if (const auto found = catalogue->patterns.find (idOrName); found != catalogue->patterns.end())
        return found->second.get();
    for (const auto& entry : catalogue->patterns)
        if (entry.second->name == idOrName)
            return entry.second.get();
    return nullptr;
}

bool VelocityPatterns::hasPattern (const juce::String& idOrName) const { return findPattern (idOrName) != nullptr; }

juce::StringArray VelocityPatterns::getPatternIds() const
{
    juce::StringArray ids;
    for (const auto& entry : catalogue->patterns)
        ids.add (entry.first);
    return ids;
}

int VelocityPatterns::getPatternNumber (const juce::String& id) const
{
    const auto found = catalogue->numberForId.find (id);
    return found != catalogue->numberForId.end() ? found->second : -1;
}

juce::String VelocityPatterns::getPatternIdForNumber (int number) const
{
    const auto found = catalogue->idForNumber.find (number);
    return found != catalogue->idForNumber.end() ? found->second : juce::String();
}

void VelocityPatterns::applyPatternById (const juce::String& id, std::vector<float>& velocities, int count, float depthToUse)
{
    // The id is recorded before any check, so getLastAppliedPatternId reports it even for an
    // invalid call or an unknown id.
    lastAppliedId = id;

    if (velocities.empty() || count < 1)
    {
        Pulsekin::logLine ("  Invalid parameters");
        return;
    }

    const auto* pattern = id == "None" ? nullptr : findPattern (id);
    if (pattern == nullptr || pattern->values.empty())
    {
        if (id != "None")
            Pulsekin::logLine ("  Pattern not found: '" + id + "'");
        // This fallback fills the whole vector, not just the first count entries.
        std::fill (velocities.begin(), velocities.end(), 0.8f);
        return;
    }

    // A negative depth, or NaN (which fails every comparison), selects the instance depth set
    // through setDepth.
    if (! (depthToUse >= 0.0f))
        depthToUse = depth;

    const size_t limit = std::min (velocities.size(), static_cast<size_t> (count));
    for (size_t i = 0; i < limit; ++i)
    {
        const float v = pattern->values[i % pattern->values.size()];
        // The pattern repeats when count exceeds its length. For example, v of 1.0 at depth 0.5
        // gives 0.5*0.5+0.5 = 0.75, while at depth 2 it gives 1.5, which is clamped to 1.0.
        velocities[i] = juce::jlimit (0.0f, 1.0f, (v - 0.5f) * depthToUse + 0.5f);
    }
}

juce::String VelocityPatterns::getCategoryName (int category)
{
    static const char* const names[] = { "Basic", "Kicks", "Snares", "Hats", "Genre", "World",
                                         "Dynamic", "Accent", "Experimental", "Fills", "Custom" };
    return category >= 0 && category <= Custom ? juce::String (names[category]) : juce::String ("Unknown");
}

juce::StringArray VelocityPatterns::getCategoryNames()
{
    juce::StringArray names;
    for (int category = Basic; category <= Fills; ++category)
        names.add (getCategoryName (category));
    return names;
}

juce::StringArray VelocityPatterns::getPatternNamesInCategory (int category) const
{
    juce::StringArray names;
    for (const auto& entry : catalogue->patterns)
        if (entry.second->category == category)
            names.add (entry.second->name.isEmpty() ? juce::String ("Empty Pattern") : entry.second->name);
    return names;
}

std::vector<VelocityPatterns::CategoryGroup> VelocityPatterns::getPatternsByCategory() const
{
    std::vector<CategoryGroup> groups;
    for (int category = Basic; category <= Fills; ++category)
    {
        // Categories with no pattern are dropped. Names and ids are filled in parallel, so the
        // same index in both arrays refers to one pattern.
        CategoryGroup group { groupLabels[category], {}, {} };
        for (const auto& entry : catalogue->patterns)
        {
            if (entry.second->category != category)
                continue;
            group.names.add (entry.second->name);
            group.ids.add (entry.first);
        }
        if (! group.ids.isEmpty())
            groups.push_back (std::move (group));
    }
    return groups;
}

void VelocityPatterns::setDepth (float newDepth) noexcept
{
    // Infinite or NaN input leaves depth unchanged, and finite values are clamped to 0-1.
    if (std::isfinite (newDepth))
        depth = juce::jlimit (0.0f, 1.0f, newDepth);
}
