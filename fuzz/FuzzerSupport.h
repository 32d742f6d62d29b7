#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// JUCE up once for the whole run; diagnostics silenced so the fuzzer spends its time fuzzing.
inline void initialiseFuzzerProcess()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    if (std::getenv ("PULSEKIN_FUZZ_VERBOSE") == nullptr)
        std::freopen ("/dev/null", "w", stdout);
}

// A finding: libFuzzer saves the input that got here.
#define PULSEKIN_FUZZ_CHECK(condition)                                                  \
    do {                                                                                \
        if (! (condition)) {                                                            \
            std::fprintf (stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                               \
        }                                                                               \
    } while (false)
