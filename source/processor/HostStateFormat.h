#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Pulsekin
{
// Reads the root element of a host state block in JUCE's XML state layout (magic, length, text),
// with its grouped-blocks child when there is one. Returns none for anything that is not such a
// block, or that carries far more attributes than any state we write.
std::unique_ptr<juce::XmlElement> readStateRootElement (const void* data, int sizeInBytes);

// The first four bytes of the binary state written before the XML format.
constexpr juce::uint32 legacyStateMagic = 0x47524F56; // "VORG" read little-endian
bool isLegacyStateBlock (const void* data, int sizeInBytes);
} // namespace Pulsekin
