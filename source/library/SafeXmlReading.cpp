#include "library/SafeXmlReading.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace Pulsekin
{
namespace
{
// Checks, without building anything, that the element nesting stays within maxDepth (counting
// opening and closing tags, honouring quoted attribute values) and that no processing instruction
// follows the root's start: JUCE's parser loops forever on some of them inside an element ("<g><??>>").
bool structureIsSafe (const char* text, size_t length, int maxDepth)
{
    // The root starts at the first tag that is not a declaration or comment; after that, "<?" may
    // not appear anywhere (it is never valid there, quoted or not).
    size_t rootStart = 0;
    while (rootStart + 1 < length && ! (text[rootStart] == '<' && text[rootStart + 1] != '?' && text[rootStart + 1] != '!'))
        ++rootStart;
    for (size_t k = rootStart; k + 1 < length; ++k)
        if (text[k] == '<' && text[k + 1] == '?')
            return false;

    int depth = 0;
    size_t i = 0;
    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (i + 1 >= length)
            return true;

        const char next = text[i + 1];
        if (next == '/')
            depth = std::max (0, depth - 1);
        else if (next != '!' && next != '?')
        {
            // Find the end of the tag, honouring quotes; a self-closing tag opens nothing.
            size_t j = i + 1;
            char quote = 0;
            for (; j < length; ++j)
            {
                if (quote != 0)
                {
                    if (text[j] == quote)
                        quote = 0;
                }
                else if (text[j] == '"' || text[j] == '\'')
                    quote = text[j];
                else if (text[j] == '>')
                    break;
            }
            const bool selfClosing = j < length && j > i + 1 && text[j - 1] == '/';
            if (! selfClosing && ++depth > maxDepth)
                return false;
            i = j;
        }
        ++i;
    }
    return true;
}

bool startsWithIgnoringCase (const char* text, size_t length, const char* prefix)
{
    for (size_t k = 0; prefix[k] != 0; ++k)
        if (k >= length || std::tolower (static_cast<unsigned char> (text[k])) != prefix[k])
            return false;
    return true;
}

// Length of a character or entity reference JUCE's reader ends cleanly ("&amp;", "&#38;", "&#x26;"),
// or 0. Its reader steps past the end of the text on a reference that lacks its ';' at the very end.
size_t wellFormedReferenceLength (const char* text, size_t length)
{
    for (const char* entity : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        if (startsWithIgnoringCase (text, length, entity))
            return std::strlen (entity);

    if (length < 2 || text[1] != '#')
        return 0;

    const bool hex = length > 2 && (text[2] == 'x' || text[2] == 'X');
    const size_t firstDigit = hex ? 3 : 2;
    const size_t maxDigits = hex ? 8 : 12;
    size_t k = firstDigit;
    while (k < length && k - firstDigit < maxDigits
           && (hex ? std::isxdigit (static_cast<unsigned char> (text[k])) : std::isdigit (static_cast<unsigned char> (text[k]))))
        ++k;
    return k > firstDigit && k < length && text[k] == ';' ? k + 1 : 0;
}

// Every '&' outside comments and CDATA sections must start a reference of the kinds above.
bool referencesAreWellFormed (const char* text, size_t length)
{
    const auto skipPast = [&] (size_t from, const char* terminator)
    {
        const std::string_view rest (text + from, length - from);
        const auto found = rest.find (terminator);
        return found == std::string_view::npos ? length : from + found + std::strlen (terminator);
    };

    size_t i = 0;
    while (i < length)
    {
        if (text[i] == '<' && startsWithIgnoringCase (text + i, length - i, "<!--"))
            i = skipPast (i + 4, "-->");
        else if (text[i] == '<' && startsWithIgnoringCase (text + i, length - i, "<![cdata["))
            i = skipPast (i + 9, "]]>");
        else if (text[i] == '&')
        {
            const size_t reference = wellFormedReferenceLength (text + i, length - i);
            if (reference == 0)
                return false;
            i += reference;
        }
        else
            ++i;
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* text, size_t numBytes, bool rootOnly, int maxDepth)
{
    if (text == nullptr || numBytes == 0)
        return nullptr;

    const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes));
    const size_t length = zero != nullptr ? static_cast<size_t> (zero - text) : numBytes;
    if (length == 0 || length > static_cast<size_t> (std::numeric_limits<int>::max())
        || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length)))
        return nullptr;
    if (! structureIsSafe (text, length, rootOnly ? std::numeric_limits<int>::max() : maxDepth)
        || ! referencesAreWellFormed (text, length))
        return nullptr;

    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (length)));
    return document.getDocumentElement (rootOnly);
}

namespace
{
// The attribute's text without leading white space or a leading '+', as plain bytes.
std::string numberText (const juce::XmlElement& element, const juce::Identifier& name)
{
    auto text = element.getStringAttribute (name).trimStart();
    if (text.startsWithChar ('+'))
        text = text.substring (1);
    return text.toStdString();
}
} // namespace

double readNumberAttribute (const juce::XmlElement& element, const juce::Identifier& name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const auto text = numberText (element, name);
    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
    {
        const bool tiny = text.find ("e-") != std::string::npos || text.find ("E-") != std::string::npos;
        const bool negative = ! text.empty() && text[0] == '-';
        return tiny ? 0.0 : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    }
    return error == std::errc() ? value : 0.0;
}

int readIntAttribute (const juce::XmlElement& element, const juce::Identifier& name, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const auto text = numberText (element, name);
    long long value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return ! text.empty() && text[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (error != std::errc())
        return 0;
    return static_cast<int> (juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}

std::unique_ptr<juce::XmlElement> readUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes, bool rootOnly, int maxDepth)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<int> (juce::jmin<juce::int64> (maxBytes + 1, std::numeric_limits<int>::max())));
    if (static_cast<juce::int64> (bytes.getSize()) > maxBytes)
        return nullptr;
    return parseUntrustedXml (static_cast<const char*> (bytes.getData()), bytes.getSize(), rootOnly, maxDepth);
}
} // namespace Pulsekin
