#include "library/SharedGrooveCatalogues.h"

#include "diagnostics/DiagnosticLog.h"
#include "library/PresetManager.h"
#include "library/TemplateLibrary.h"

#include <atomic>
#include <mutex>

namespace Pulsekin
{
namespace
{
// Factory grooves are extracted at the rate and tempo every instance used before a host prepares it.
constexpr double extractionSampleRate = 48000.0;
constexpr double extractionTempo = 120.0;

std::atomic<juce::uint64> presetTreeGeneration { 0 };

struct CachedTree
{
    juce::uint64 generation = 0;
    std::shared_ptr<const SharedGrooveMap> grooves;
};
} // namespace

const SharedGrooveMap& builtInAndFactoryGrooves()
{
    static const SharedGrooveMap grooves = []
    {
        TemplateLibrary library { juce::File() };
        library.loadBuiltInTemplates();
        library.loadReferenceGroovesFromResources (extractionSampleRate, extractionTempo);
        return library.getStoredTemplates();
    }();
    return grooves;
}

void notePresetTreeChanged() noexcept
{
    presetTreeGeneration.fetch_add (1);
}

std::shared_ptr<const SharedGrooveMap> presetTreeGrooves (const juce::File& root)
{
    if (root == juce::File())
        return std::make_shared<const SharedGrooveMap>();

    static std::mutex mutex;
    static std::map<juce::String, CachedTree> trees;

    const std::lock_guard<std::mutex> lock (mutex);
    auto& cached = trees[root.getFullPathName()];
    const auto generation = presetTreeGeneration.load();
    if (cached.grooves != nullptr && cached.generation == generation)
        return cached.grooves;

    // A tree that does not exist yet holds no presets, and reading it must not create it: the
    // first save makes it (opening a window, listing the library or a host's scan writes nothing).
    if (! root.isDirectory())
    {
        cached.generation = generation;
        cached.grooves = std::make_shared<const SharedGrooveMap>();
        return cached.grooves;
    }

    // Installing factory presets writes files and so moves the generation on: the next request
    // scans once more, which is only ever the first start's cost.
    const PresetManager presets (root);
    auto grooves = std::make_shared<SharedGrooveMap>();
    for (const auto& name : presets.getPresetNames())
    {
        auto groove = std::make_shared<GrooveTemplate>();
        if (presets.loadPreset (name, *groove))
            (*grooves)[name] = std::move (groove);
    }
    logLine (juce::String::formatted ("TemplateLibrary: %d presets loaded from ", static_cast<int> (grooves->size()))
             + root.getFullPathName());

    cached.generation = generation;
    cached.grooves = std::move (grooves);
    return cached.grooves;
}
} // namespace Pulsekin
