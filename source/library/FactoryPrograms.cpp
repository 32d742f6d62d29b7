#include "library/FactoryPrograms.h"

#include "library/FactoryGrooveResources.h"
#include "library/SharedGrooveCatalogues.h"

namespace Pulsekin
{
const juce::StringArray& factoryProgramNames()
{
    static const juce::StringArray names = []
    {
        // The shared catalogue is keyed by name, so each family comes out in the browser's order.
        const auto& grooves = builtInAndFactoryGrooves();
        juce::StringArray list;
        for (const auto& family : factoryGrooveFamilies())
            for (const auto& [name, groove] : grooves)
                if (groove != nullptr && groove->getCategory() == family)
                    list.add (name);
        return list;
    }();
    return names;
}
} // namespace Pulsekin
