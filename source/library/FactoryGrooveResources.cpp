/*
 * Turns the embedded resource list into groove records. Only entries whose name contains "_mid"
 * are kept. The text before "_mid", less one leading underscore, becomes the groove name, and that
 * name with its trailing digits removed becomes the family. The family list is a fixed list kept
 * apart from the resources.
 */
#include "library/FactoryGrooveResources.h"

#include <FactoryGrooveData.h>

namespace Pulsekin
{
namespace
{
juce::String grooveNameOf (const juce::String& resourceName)
{
    // "_12BitClassic51_mid" gives "_12BitClassic51" here and "12BitClassic51" after the underscore
    // is dropped.
    auto name = resourceName.upToFirstOccurrenceOf ("_mid", false, false);
    return name.startsWithChar ('_') ? name.substring (1) : name;
}

juce::String familyOf (const juce::String& grooveName)
{
    int end = grooveName.length();
    // Only trailing digits are removed: for "12BitClassic51" the walk stops at 'c', leaving
    // "12BitClassic" with its leading digits intact.
    while (end > 0 && juce::CharacterFunctions::isDigit (grooveName[end - 1]))
        --end;
    return grooveName.substring (0, end);
}
} // namespace

std::vector<FactoryGrooveResource> factoryGrooveResources()
{
    std::vector<FactoryGrooveResource> resources;
    for (int i = 0; i < FactoryGrooveData::namedResourceListSize; ++i)
    {
        FactoryGrooveResource resource;
        resource.resourceName = FactoryGrooveData::namedResourceList[i];
        if (! resource.resourceName.contains ("_mid"))
            continue;
        resource.grooveName = grooveNameOf (resource.resourceName);
        resource.family = familyOf (resource.grooveName);
        // Fills resource.size through the reference; callers skip entries whose data is null or
        // whose size is not positive.
        resource.data = FactoryGrooveData::getNamedResource (resource.resourceName.toRawUTF8(), resource.size);
        resources.push_back (resource);
    }
    return resources;
}

const juce::StringArray& factoryGrooveFamilies()
{
    static const juce::StringArray families { "12BitClassic", "90sSampler", "AnalogDrumBox", "ClassicSeq",
                                              "ModernSeq", "NuclearDrumMachine", "VintageSampler" };
    return families;
}
} // namespace Pulsekin
