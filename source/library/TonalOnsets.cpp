#include "library/TonalOnsets.h"

#include <cmath>

namespace Pulsekin
{
namespace
{
constexpr double lowestPitch = 35.0, highestPitch = 180.0; // a bass line's fundamentals
constexpr double steady = 0.97;                            // drum hits stay under it, sustained notes above
constexpr double sameLag = 0.03;
// A note over a drum's tail is less steady; it is told by what it lacks. Over its first 10 ms it
// adds less high-frequency energy (first differences) per unit of energy it adds than this: hats
// and snares bring tens to hundreds of times more, kicks at least 0.006, a saw bass's edges one to
// four thousandths.
constexpr double dullest = 0.004;
// It keeps its pitch 25 or 40 ms on. For the lowest notes the later of the two reaches, with the
// window and a period, some 100 ms past the onset: into the next step's hits at a fast tempo.
constexpr double roughlySteady = 0.85, steadyLater = 0.93;
// ... and 40 ms on it keeps this share of its energy, where a kick as dull has lost more.
constexpr double sustained = 0.45;
// High-frequency energy (first differences) an onset adds, per unit of the energy sounding after
// it, that no note's wave brings (a saw's edges bring thousandths): a hit on top of the note.
constexpr double brightest = 0.05;

// Normalised correlation of `length` samples from `from` with the same run `lag` later.
double correlationAtLag (const std::vector<float>& signal, size_t from, size_t length, size_t lag)
{
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (size_t n = from; n < from + length; ++n)
    {
        const double x = signal[n], y = signal[n + lag];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xy / std::sqrt (xx * yy + 1.0e-20);
}
} // namespace

TonalOnsets::TonalOnsets (const juce::AudioBuffer<float>& audio, double sampleRate) : rate (sampleRate / decimation)
{
    const int channels = audio.getNumChannels();
    mono.assign (static_cast<size_t> (audio.getNumSamples()), 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* samples = audio.getReadPointer (c);
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += samples[i] / static_cast<float> (channels);
    }
    const int frames = audio.getNumSamples() / decimation;
    low.assign (static_cast<size_t> (std::max (0, frames)), 0.0f);
    for (int i = 0; i < frames; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < decimation; ++k)
            sum += mono[static_cast<size_t> (i * decimation + k)];
        low[static_cast<size_t> (i)] = sum / static_cast<float> (decimation);
    }
}

double TonalOnsets::fullBandPeriodicity (juce::int64 from, int length, int lag) const
{
    const auto size = static_cast<juce::int64> (mono.size());
    double best = 0.0;
    for (int candidate = lag - decimation; candidate <= lag + decimation; ++candidate)
    {
        if (from < 0 || candidate < 1 || from + length + candidate >= size)
            continue;
        best = std::max (best, correlationAtLag (mono, static_cast<size_t> (from), static_cast<size_t> (length), static_cast<size_t> (candidate)));
    }
    return best;
}

TonalOnsets::Change TonalOnsets::whatStarts (juce::int64 samplePosition) const
{
    const auto span = static_cast<juce::int64> (0.01 * rate * decimation);
    const auto measure = [this] (juce::int64 from, juce::int64 to, double& energy, double& steps)
    {
        energy = steps = 0.0;
        for (auto n = std::max<juce::int64> (1, from); n < std::min<juce::int64> (to, static_cast<juce::int64> (mono.size())); ++n)
        {
            const double x = mono[static_cast<size_t> (n)], step = x - mono[static_cast<size_t> (n - 1)];
            energy += x * x;
            steps += step * step;
        }
    };
    Change change;
    measure (samplePosition, samplePosition + span, change.energyAfter, change.stepsAfter);
    measure (samplePosition - span - span / 5, samplePosition - span / 5, change.energyBefore, change.stepsBefore);
    return change;
}

double TonalOnsets::lowEnergy (int from, int length) const
{
    double energy = 0.0;
    for (int n = std::max (0, from); n < std::min (from + length, static_cast<int> (low.size())); ++n)
        energy += static_cast<double> (low[static_cast<size_t> (n)]) * low[static_cast<size_t> (n)];
    return energy;
}

double TonalOnsets::periodicity (int from, int length, int minLag, int maxLag, int& bestLag) const
{
    const int size = static_cast<int> (low.size());
    double best = 0.0;
    bestLag = 0;
    if (from < 0 || from + length + maxLag >= size || minLag < 1)
        return 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const double r = correlationAtLag (low, static_cast<size_t> (from), static_cast<size_t> (length), static_cast<size_t> (lag));
        if (r > best)
        {
            best = r;
            bestLag = lag;
        }
    }
    return best;
}

bool TonalOnsets::startsOnlyATone (juce::int64 samplePosition) const
{
    const auto ms = [this] (double milliseconds) { return static_cast<int> (milliseconds * rate / 1000.0); };
    const int at = static_cast<int> (samplePosition / decimation);
    const int window = ms (30.0);
    const int minLag = static_cast<int> (rate / highestPitch), maxLag = static_cast<int> (rate / lowestPitch);

    // A bass note's energy is nearly all in the low band; a hat's or a snare's is not, and they
    // need no autocorrelation.
    double fullEnergy = 0.0;
    const auto lowFrom = std::max (0, at + ms (2.0));
    const auto fullFrom = static_cast<size_t> (lowFrom * decimation);
    for (size_t n = fullFrom; n < fullFrom + static_cast<size_t> (window * decimation) && n < mono.size(); ++n)
        fullEnergy += static_cast<double> (mono[n]) * mono[n];
    if (! (lowEnergy (lowFrom, window) * decimation > 0.6 * fullEnergy))
        return false;

    int lag = 0;
    const double steadiness = periodicity (at + ms (2.0), window, minLag, maxLag, lag);
    const int near = std::max (1, static_cast<int> (lag * sameLag));
    int later = 0, before = 0;
    const auto change = whatStarts (samplePosition);
    const double energyAdded = change.energyAfter - change.energyBefore;
    if (steadiness >= roughlySteady && energyAdded > 0.0 && change.stepsAfter - change.stepsBefore < dullest * energyAdded
        && (periodicity (at + ms (25.0), window, lag - near, lag + near, later) >= steadyLater
            || periodicity (at + ms (40.0), window, lag - near, lag + near, later) >= steadyLater)
        && lowEnergy (at + ms (40.0), window) >= sustained * lowEnergy (at + ms (2.0), window)
        && periodicity (at - ms (2.0) - window, window, lag - near, lag + near, before) < steady)
        return true;

    if (steadiness < steady)
        return false;

    // A tone that goes on through the onset unchanged: nothing started here (a bass note's own
    // wave can look like an attack). Unless the onset brings high frequencies: a hat over a
    // drum machine's long kick leaves the kick's wave as steady as ever.
    const auto halfWindow = static_cast<juce::int64> (window / 2) * decimation;
    if (fullBandPeriodicity (samplePosition - halfWindow, window * decimation, lag * decimation) >= steady
        && change.stepsAfter - change.stepsBefore <= brightest * change.energyAfter)
        return true;

    const auto fullStart = samplePosition + static_cast<juce::int64> (0.002 * rate * decimation);
    if (fullBandPeriodicity (fullStart, window * decimation, lag * decimation) < steady)
        return false;
    if (periodicity (at + ms (40.0), window, lag - near, lag + near, later) < steady)
        return false;

    // The same pitch already sounding before: the note goes on and something else started here.
    return periodicity (at - ms (2.0) - window, window, lag - near, lag + near, before) < steady;
}
} // namespace Pulsekin
