#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <type_traits>

// Newer JUCE creates writers from writer options (the older raw-stream overload is deprecated there).
// Declared here so the name exists on either JUCE; only the JUCE that defines it takes the options path.
namespace juce
{
class AudioFormatWriterOptions;
}

namespace AudioWriterCompat
{
template <typename Options, typename = void>
struct TakesOptions : std::false_type {};

template <typename Options>
struct TakesOptions<Options, std::void_t<decltype (std::declval<juce::AudioFormat&>().createWriterFor (
                                  std::declval<std::unique_ptr<juce::OutputStream>&>(), std::declval<const Options&>()))>>
    : std::true_type {};

// A writer that owns the stream when it is created; null (the stream discarded) otherwise.
template <typename Options = juce::AudioFormatWriterOptions>
std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream,
                                                       double sampleRate, int numChannels, int bitsPerSample)
{
    if (stream == nullptr)
        return nullptr;

    if constexpr (TakesOptions<Options>::value)
    {
        return format.createWriterFor (stream, Options().withSampleRate (sampleRate)
                                                   .withNumChannels (numChannels)
                                                   .withBitsPerSample (bitsPerSample));
    }
    else
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));
        if (writer != nullptr)
            stream.release(); // the writer owns it now
        return writer;
    }
}
} // namespace AudioWriterCompat
