#pragma once

#include <juce_core/juce_core.h>

// Progress and diagnostic lines. Silent by default: hosts collect plug-ins' output in their logs and
// a console write can block. PULSEKIN_DIAGNOSTICS=1 in the environment sends them to the standard
// output (flushed at once, so they survive a host crash); tests capture them instead.
// Errors a user must see are reported by the caller (return value, message box), never only here.
// Never call from the audio thread.
namespace Pulsekin
{
bool diagnosticsEnabled() noexcept;

void logLine (const juce::String& line);
// Text as given (no newline added); printf-style formatting happens only when enabled.
void logText (const char* text);
void logFormatted (const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

// Collects every diagnostic written while it lives (on any thread), whatever the environment says.
class ScopedDiagnosticCapture
{
public:
    ScopedDiagnosticCapture();
    ~ScopedDiagnosticCapture();

    juce::String getText() const;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedDiagnosticCapture)
};
} // namespace Pulsekin
