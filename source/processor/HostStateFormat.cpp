#include "processor/HostStateFormat.h"

#include "groove/GrooveTemplate.h"
#include "library/SafeXmlReading.h"

namespace Pulsekin
{
namespace
{
constexpr juce::uint32 xmlStateMagic = 0x21324356;

// Two attributes per step of the largest groove plus the settings, with room to spare.
constexpr int maxStateAttributes = 2 * GrooveTemplate::maxTotalSteps + 64;
} // namespace

std::unique_ptr<juce::XmlElement> readStateRootElement (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return nullptr;

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (declaredLength <= 0) // zero, or the top bit set
        return nullptr;

    // TactwrightState > GroupedBlocks > Group > Steps > Step is the deepest a state goes.
    auto root = parseUntrustedXml (static_cast<const char*> (data) + 8,
                                   static_cast<size_t> (juce::jmin (sizeInBytes - 8, declaredLength)), false, 6);
    if (root == nullptr || root->getNumAttributes() > maxStateAttributes)
        return nullptr;
    return root;
}

bool isLegacyStateBlock (const void* data, int sizeInBytes)
{
    return data != nullptr && sizeInBytes >= 4 && juce::ByteOrder::littleEndianInt (data) == legacyStateMagic;
}
} // namespace Pulsekin
