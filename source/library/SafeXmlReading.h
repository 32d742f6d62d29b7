#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Pulsekin
{
// Parses XML handed to us from outside (host state blocks, preset files) without the ways JUCE's
// reader can be made to fail hard: malformed UTF-8 is decoded past the end of its buffer, nesting
// is parsed recursively (a deeply nested document exhausts the stack), a processing instruction
// inside an element can make it loop forever, and a character reference without its ';' at the
// end of the text is read past the end of its buffer.
// The text ends at its first zero byte. Returns none for invalid UTF-8, nesting deeper than
// maxDepth, a processing instruction after the root's start, an '&' that does not start one of
// XML's five entities or a numeric character reference, or text that is not XML.
// rootOnly parses just the root tag and its attributes.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* text, size_t numBytes, bool rootOnly, int maxDepth = 16);

// Numbers from untrusted attributes, read like JUCE's attribute getters (a missing attribute gives
// the fallback, text that is not a number gives 0, a leading number is read from mixed text) but
// without their integer overflow on long digit runs ("1e3332836620"), which is undefined
// behaviour. Out-of-range values become infinity (or 0 when too small); integers are clamped.
double readNumberAttribute (const juce::XmlElement& element, const juce::Identifier& name, double fallback = 0.0);
int readIntAttribute (const juce::XmlElement& element, const juce::Identifier& name, int fallback = 0);

// Reads a file of at most maxBytes and parses it as above.
std::unique_ptr<juce::XmlElement> readUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes, bool rootOnly,
                                                        int maxDepth = 16);
} // namespace Pulsekin
