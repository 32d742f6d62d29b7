// pulsekin-groove list: the library as the plug-in sees it.

#include "CliSupport.h"
#include "Commands.h"

#include "groove/TimingDivision.h"
#include "library/SharedGrooveCatalogues.h"
#include "processor/TactwrightAudioProcessor.h"

namespace GrooveCli
{
// Walks every template name the processor's library reports, keeps those in the --category given
// (or all when none is given), and skips any name whose template comes back null. Each kept groove
// becomes both a JSON object and a table row with the same five fields in the same order.
int runList (const ListOptions& options)
{
    const auto processor = createProcessor();
    auto& library = processor->getTemplateLibrary();
    const auto& shipped = Pulsekin::builtInAndFactoryGrooves();
    const juce::String wanted (juce::CharPointer_UTF8 (options.category.c_str()));

    juce::Array<juce::var> entries;
    std::vector<juce::StringArray> rows;
    for (const auto& name : library.getTemplateNames())
    {
        const auto category = library.getTemplateCategory (name);
        if (wanted.isNotEmpty() && category != wanted)
            continue;
        const auto groove = library.getTemplate (name);
        if (groove == nullptr)
            continue;
        const auto division = Pulsekin::displayNameFor (groove->getTimingDivision());
        const int steps = groove->getTotalSteps();
        // A name is credited to Pulsekin when it appears in the built-in and factory catalogue;
        // every other library entry is reported as User.
        const juce::String author = shipped.count (name) > 0 ? "Pulsekin" : "User";

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", name);
        entry->setProperty ("category", category);
        entry->setProperty ("division", division);
        entry->setProperty ("steps", steps);
        entry->setProperty ("author", author);
        entries.add (juce::var (entry));
        rows.push_back ({ name, category, division, juce::String (steps), author });
    }

    // Output is printed before the empty check, so an unmatched category still prints an empty
    // array or a header-only table.
    if (options.json)
        printLine (juce::JSON::toString (juce::var (entries), false));
    else
        std::fputs (formatTable ({ "NAME", "CATEGORY", "DIVISION", "STEPS", "AUTHOR" }, rows).toRawUTF8(), stdout);

    // Only a filtered run that matched nothing fails; an empty library listed without a filter
    // still exits 0.
    if (wanted.isNotEmpty() && rows.empty())
    {
        printError ("no grooves in category '" + wanted + "'");
        return 1;
    }
    return 0;
}
} // namespace GrooveCli
