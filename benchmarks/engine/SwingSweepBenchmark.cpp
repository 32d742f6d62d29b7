#include "engine/LiveGrooveEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// A swing-knob drag: 100 successive changes, each modulating, publishing and notifying.
void swingKnobSweep (benchmark::State& state)
{
    LiveGrooveEditor engine;
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            engine.onSwingChanged (static_cast<float> (i) / 99.0f);
}
} // namespace

BENCHMARK (swingKnobSweep)->Unit (benchmark::kMicrosecond);
