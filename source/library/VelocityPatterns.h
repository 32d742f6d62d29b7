#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

enum PatternCategory
{
    Basic = 0,
    Kicks = 1,
    Snares = 2,
    Hats = 3,
    Genre = 4,
    World = 5,
    Dynamic = 6,
    Accent = 7,
    Experimental = 8,
    Fills = 9,
    Custom = 10
};

struct PatternDefinition
{
    juce::String id;
    juce::String name;
    int category = Basic;
    std::vector<float> values;
    juce::String description;
    int length = 0;
};

class VelocityPatterns;

// Fills a VelocityPatterns with the catalogue's values.
struct VelocityPatternCatalogue
{
    static void build (VelocityPatterns& patterns);
};

// The fixed catalogue of named velocity shapes laid over a groove's step velocities. The catalogue
// is built once per process (thread-safely) and shared read-only by every instance; only the last
// applied id and the depth are an instance's own, changed on the message thread, so no lock.
class VelocityPatterns
{
public:
    VelocityPatterns();

    // Writes the pattern (repeating) into the first count velocities, scaled around 0.5 by depth.
    // "None" or an unknown id resets every velocity to 0.8.
    void applyPatternById (const juce::String& id, std::vector<float>& velocities, int count, float depth);

    bool hasPattern (const juce::String& idOrName) const;
    const PatternDefinition* findPattern (const juce::String& idOrName) const;
    int getNumPatterns() const noexcept { return static_cast<int> (catalogue->patterns.size()); }
    juce::StringArray getPatternIds() const;

    // Core patterns carry numbers 0-44; extended ones answer -1 / an empty id.
    int getPatternNumber (const juce::String& id) const;
    juce::String getPatternIdForNumber (int number) const;

    static juce::String getCategoryName (int category);
    static juce::StringArray getCategoryNames();
    juce::StringArray getPatternNamesInCategory (int category) const;

    struct CategoryGroup
    {
        juce::String label;
        juce::StringArray names;
        juce::StringArray ids;
    };
    std::vector<CategoryGroup> getPatternsByCategory() const;

    void setDepth (float newDepth) noexcept;
    float getDepth() const noexcept { return depth; }
    const juce::String& getLastAppliedPatternId() const noexcept { return lastAppliedId; }

private:
    friend struct VelocityPatternCatalogue;

    struct Catalogue
    {
        std::map<juce::String, std::unique_ptr<PatternDefinition>> patterns;
        std::map<int, juce::String> idForNumber;
        std::map<juce::String, int> numberForId;
    };
    struct BuildCatalogue {};

    explicit VelocityPatterns (BuildCatalogue);
    static std::shared_ptr<Catalogue> sharedCatalogue();

    void createPattern (int number, const juce::String& id, const juce::String& name, int category,
                        std::vector<float> values, const juce::String& description);
    void addExtendedPattern (const juce::String& id, const juce::String& name, int category,
                             std::vector<float> values, const juce::String& description);
    void insert (const juce::String& id, const juce::String& name, int category,
                 std::vector<float> values, const juce::String& description);
    void ensureBasicPatterns();

    // Written only while the shared copy is built; read-only afterwards.
    std::shared_ptr<Catalogue> catalogue;
    juce::String lastAppliedId { "None" };
    float depth = 1.0f;
};
