#include "processor/HostStateFormat.h"

#include "groove/GrooveTemplate.h"

#include <cstring>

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

    // The text ends at its length, the data's end or the first zero byte. JUCE decodes malformed
    // UTF-8 past the end of its buffer, so the text must be valid before it is decoded.
    const auto* text = static_cast<const char*> (data) + 8;
    const int available = juce::jmin (sizeInBytes - 8, declaredLength);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, static_cast<size_t> (available)));
    const int length = zero != nullptr ? static_cast<int> (zero - text) : available;
    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, length))
        return nullptr;

    juce::XmlDocument document (juce::String::fromUTF8 (text, length));
    auto root = document.getDocumentElement (true);
    if (root == nullptr || root->getNumAttributes() > maxStateAttributes)
        return nullptr;
    return root;
}

bool isLegacyStateBlock (const void* data, int sizeInBytes)
{
    return data != nullptr && sizeInBytes >= 4 && juce::ByteOrder::littleEndianInt (data) == legacyStateMagic;
}
} // namespace Pulsekin
