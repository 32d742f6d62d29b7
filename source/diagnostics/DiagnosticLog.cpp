/*
 * Routes diagnostic text either to standard output or into one shared capture buffer. Every log
 * call first asks diagnosticsEnabled, which is true when the environment variable was set at first
 * use or while any ScopedDiagnosticCapture lives. write appends to the buffer while a capture is
 * open and prints otherwise. Captures nest through a depth count, and only the outermost one
 * clears the text.
 */
#include "diagnostics/DiagnosticLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Pulsekin
{
namespace
{
bool environmentAsksForDiagnostics()
{
    const char* value = std::getenv ("PULSEKIN_DIAGNOSTICS");
    // An unset variable, an empty one or "0" (surrounding spaces ignored) leaves diagnostics off;
    // any other value turns them on.
    return value != nullptr && *value != 0 && juce::String (value).trim() != "0";
}

struct CaptureState
{
    juce::CriticalSection lock;
    int depth = 0;
    juce::String text;
};

CaptureState& capture()
{
    static CaptureState state;
    return state;
}

std::atomic<int> activeCaptures { 0 };

void write (const char* text)
{
    // The atomic is read before the lock so the uncaptured path never locks; depth is checked
    // again under the lock in case the last capture just ended.
    if (activeCaptures.load() > 0)
    {
        auto& state = capture();
        const juce::ScopedLock l (state.lock);
        if (state.depth > 0)
        {
            state.text << juce::String::fromUTF8 (text);
            return;
        }
    }
    std::fputs (text, stdout);
    std::fflush (stdout);
}
} // namespace

bool diagnosticsEnabled() noexcept
{
    static const bool fromEnvironment = environmentAsksForDiagnostics();
    return fromEnvironment || activeCaptures.load (std::memory_order_relaxed) > 0;
}

void logLine (const juce::String& line)
{
    if (diagnosticsEnabled())
        write ((line + "\n").toRawUTF8());
}

void logText (const char* text)
{
    if (diagnosticsEnabled() && text != nullptr)
        write (text);
}

void logFormatted (const char* format, ...)
{
    if (! diagnosticsEnabled() || format == nullptr)
        return;

    va_list args, retry;
    va_start (args, format);
    va_copy (retry, args);
    char buffer[1024];
    const int length = std::vsnprintf (buffer, sizeof (buffer), format, args);
    va_end (args);

    // vsnprintf returns the full length needed, so a line of 1024 characters or more is formatted
    // again from the copied argument list into a buffer of exactly that size plus the terminator;
    // a negative result writes nothing.
    if (length >= static_cast<int> (sizeof (buffer)))
    {
        juce::HeapBlock<char> longer (static_cast<size_t> (length) + 1);
        std::vsnprintf (longer.get(), static_cast<size_t> (length) + 1, format, retry);
        write (longer.get());
    }
    else if (length >= 0)
    {
        write (buffer);
    }
    va_end (retry);
}

ScopedDiagnosticCapture::ScopedDiagnosticCapture()
{
    auto& state = capture();
    const juce::ScopedLock l (state.lock);
    if (state.depth++ == 0)
        state.text.clear();
    activeCaptures.fetch_add (1);
}

ScopedDiagnosticCapture::~ScopedDiagnosticCapture()
{
    auto& state = capture();
    const juce::ScopedLock l (state.lock);
    --state.depth;
    activeCaptures.fetch_sub (1);
}

juce::String ScopedDiagnosticCapture::getText() const
{
    auto& state = capture();
    const juce::ScopedLock l (state.lock);
    return state.text;
}
} // namespace Pulsekin
