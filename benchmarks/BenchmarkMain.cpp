/*
 * Every heap allocation in the process goes through the replaced operators below, which bump one
 * atomic counter that benchmarks read before and after timed work to count allocations per
 * operation. main points the presets root at a temporary folder unless one is already set. It then
 * keeps JUCE's GUI initialiser alive while Google Benchmark parses arguments and runs every
 * registered benchmark.
 */
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Heap allocations are counted process-wide so benchmarks can report them per operation.
std::atomic<long long> benchmarkAllocationCount { 0 };

void* operator new (std::size_t size)
{
    // Relaxed ordering is enough because only the total matters, not its ordering against other
    // memory.
    benchmarkAllocationCount.fetch_add (1, std::memory_order_relaxed);
    // A zero-byte request must still return a distinct non-null pointer, so it asks malloc for one
    // byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Every pointer here came from malloc, so each delete form, sized or not, frees it with free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
// Array allocations delegate to the counted scalar form, so they are counted too.
void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
void setEnvironmentVariable (const char* name, const juce::String& value)
{
   #if JUCE_WINDOWS
    _putenv_s (name, value.toRawUTF8());
   #else
    setenv (name, value.toRawUTF8(), 1);
   #endif
}
} // namespace

int main (int argc, char** argv)
{
    // Processors built here must not install presets into the user's own folder.
    if (std::getenv ("PULSEKIN_PRESETS_ROOT") == nullptr)
        setEnvironmentVariable ("PULSEKIN_PRESETS_ROOT", juce::File::getSpecialLocation (juce::File::tempDirectory)
                                             .getChildFile ("pulsekin-benchmark-presets").getFullPathName());

    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    // Any argument Google Benchmark does not recognise ends the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
