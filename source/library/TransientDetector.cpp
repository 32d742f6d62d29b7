#include "library/TransientDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
// Running sums make every band energy O(1) per frame instead of O(frame size).
struct PrefixSums
{
    std::vector<double> squares;     // squares[k] = sum of x^2 over samples 0 .. k-1
    std::vector<double> differences; // differences[k] = sum of (x[j] - x[j-1])^2 over j = 1 .. k-1

    explicit PrefixSums (const std::vector<float>& mono)
        : squares (mono.size() + 1, 0.0), differences (mono.size() + 1, 0.0)
    {
        for (size_t k = 0; k < mono.size(); ++k)
        {
            squares[k + 1] = squares[k] + static_cast<double> (mono[k]) * mono[k];
            const double d = k > 0 ? static_cast<double> (mono[k]) - mono[k - 1] : 0.0;
            differences[k + 1] = differences[k] + (k > 0 ? d * d : 0.0);
        }
    }

    // Sums over [from, to), clipped to the audio.
    double squaresBetween (size_t from, size_t to) const { return range (squares, from, to); }
    double differencesBetween (size_t from, size_t to) const { return range (differences, from, to); }

private:
    static double range (const std::vector<double>& sums, size_t from, size_t to)
    {
        const size_t end = std::min (to, sums.size() - 1);
        return from < end ? std::max (0.0, sums[end] - sums[from]) : 0.0;
    }
};

// A hit on the very first sample has no frame before it to rise from, and would be missed or
// timed by what follows it: the analysis sees a whole frame of silence first, so every band
// rises with it.
constexpr int leadingSilence = 2048;

// Below -60 dBFS a "peak" found only silence: the middle band's window runs ahead of the hit and
// reports it early, in the quiet before it.
constexpr float silenceFloor = 0.001f;

// The wider bands see a hit coming up to a frame before it arrives, and their peaks then point at
// whatever sounds just before the hit: the previous hit's tail, a bass note, noise. A real onset is
// where the sound's high-frequency energy (its first difference, which a bass line barely has)
// rises: over the 256 samples from the onset it must exceed, by this factor, that of the 256
// samples ending a little before it.
constexpr double minimumAttackRise = 2.0;
// What reverb leaves of an attack's rise, enough for a hit that also stands out of the ring before it.
constexpr double softAttackRise = 1.7;
constexpr int middleBandEnd = 1024;
constexpr double highBandWeight = 4.0;
constexpr int attackWindow = 256;
constexpr int attackGuard = 64;
// Where a hit starting in noise or under a ring is sought: spans of this many samples, compared with
// the span ending this many before.
constexpr int edgeSpan = 64;
constexpr int edgeGuard = 16;
// An open hat can show a second edge this soon after its first: no hit of its own.
constexpr double secondEdgeSeconds = 0.03;
// Within this of a hit, a softer peak, or one without a dip before it, is that hit's own.
constexpr double ownPeakMs = 50.0;
// A hit found only by its energy's rise: its high frequencies at least 20 dB under the loudest
// attack's are a wobble.
constexpr double faintestAttackShare = 0.01;
// Any hit: its high frequencies at least 30 dB under the loudest attack's are a tail's wobble.
constexpr double faintestAnyAttackShare = 0.001;
// A hat that outgrows the ring it starts under and brings this share of the loudest attack's high
// frequencies is a hit even when the ring's loudest moments (a louder hat's, 50 ms back) top its peak.
constexpr double clearAttackShare = 0.05;
// A peak under the adaptive threshold still counts at this many times the local median novelty and
// a tenth of the loudest peak near it (a tail's wobble in the quiet after a hit is far less), with a
// sharp attack bringing this share of the loudest attack's high frequencies.
constexpr double quietPeakOverMedian = 15.0;
constexpr double quietPeakShareOfLoudest = 0.1;
constexpr double quietPeakAttackShare = 0.03;
// Two peaks closer than this, or without a dip under this share of the first between them, are one drum.
constexpr double secondHitApartSeconds = 0.006;
constexpr float secondHitDip = 0.5f;
// Low-band energy is measured over a hit's first 20 ms, against the 20 ms before it.
constexpr double lowBandSeconds = 0.02;

// A hit at least a quarter as loud as the loudest of the recording is a drum, not a tail's wobble.
constexpr float loudHitShare = 0.25f;
// A soft hit right after a hat, judged from where it starts, must still be more than the wobble of
// a kick's long tail.
constexpr float audibleHitShare = 0.12f;
// Some 30 dB under the loudest hit is a tail's wobble, never a part anyone played.
constexpr float faintestHitShare = 0.03f;
constexpr double minimumBodyRise = 4.0;
// A hit whose low band rises by less than this share of its whole level over its first 20 ms is
// a hat (a kick's low band is about all of it, a snare's half).
constexpr double weightlessShare = 0.25;
// A kick's low band reaches at least this share of the loudest low band in the recording; a bass
// line's notes, 6 dB or more under the kicks, do not.
constexpr double kickShareOfHeaviest = 0.5;
// Some open hats rattle and swell for tens of milliseconds after their first click, to a second edge
// louder than the click. A new hat comes out of the last one's decay; a swell comes out of a sound
// at least as bright as that hat's first moments, measured apart from them, within 60 ms.
constexpr double swellMeasureSeconds = 0.009;
constexpr double swellSecondsMin = 2 * (swellMeasureSeconds + 0.001);
constexpr double swellSecondsMax = 0.06;

float peakBetween (const std::vector<float>& mono, juce::int64 from, juce::int64 to)
{
    float peak = 0.0f;
    for (auto k = std::max<juce::int64> (0, from); k < std::min<juce::int64> (to, static_cast<juce::int64> (mono.size())); ++k)
        peak = std::max (peak, std::abs (mono[static_cast<size_t> (k)]));
    return peak;
}

// How far the sound moves from one sample to the next: where a hit's high frequencies show.
float stepAt (const std::vector<float>& mono, juce::int64 k)
{
    return std::abs (mono[static_cast<size_t> (k)] - mono[static_cast<size_t> (k - 1)]);
}

// The sharpest edge of a hit can come a few milliseconds after the hit starts (a kick's beater
// before its body), or just before it, in the ring of what sounded before. The hit starts at the
// first sample, from 6 ms before the edge, that stands out from what was sounding then: a tenth of
// the hit's peak, and twice the level of the 5 ms before that search (long enough to hold a bass
// line's swing, so what is left of one under a soft hit does not pass for its start). A hit that
// swells for longer (a shaker, a brushed hat) is already rising in those 5 ms: then the search
// reaches back further, as far as 12 ms, to where the 5 ms before it were quiet.
juce::int64 startOfTheRise (const std::vector<float>& mono, juce::int64 edge, juce::int64 earliestAllowed, double sampleRate)
{
    const auto size = static_cast<juce::int64> (mono.size());
    const auto before = static_cast<juce::int64> (0.005 * sampleRate);
    const float tenth = 0.1f * peakBetween (mono, edge, edge + 512);
    // Past the edge only when the edge lies before the hit (in what sounded before, under a
    // quarter of the hit's peak); a hit never starts after its own edge.
    const auto last = peakBetween (mono, edge - 32, edge + 1) < 2.5f * tenth ? std::min (size, edge + 512) : edge + 1;
    juce::int64 first = -1;
    for (const double reach : { 0.006, 0.009, 0.012 })
    {
        const auto from = std::max (earliestAllowed + before, edge - static_cast<juce::int64> (reach * sampleRate));
        const float sounding = peakBetween (mono, from - before, from);
        const float level = std::max (tenth, 2.0f * sounding);
        juce::int64 found = edge;
        for (auto k = from; k < last; ++k)
            if (std::abs (mono[static_cast<size_t> (k)]) >= level)
            {
                found = k;
                break;
            }
        if (first < 0)
            first = found;
        if (sounding < tenth)
            return found; // the search began before the hit did
        if (from <= earliestAllowed + before)
            break; // no further back than the last hit allows
    }
    return first;
}

// A peak `edge` shortly after a hit at `hit` is a second instrument only at least 6 ms on, after
// the first has fallen under half its peak on the way (measured on the whole mix): closer, or
// without the dip, it is the same drum's body swelling after its beater or stick, or its rattle.
bool isSecondHit (const std::vector<float>& mix, juce::int64 hit, juce::int64 edge, double sampleRate)
{
    const auto settle = static_cast<juce::int64> (0.003 * sampleRate);
    if (edge - hit < static_cast<juce::int64> (secondHitApartSeconds * sampleRate))
        return false;
    const float first = peakBetween (mix, hit, hit + settle);
    const auto slice = std::max<juce::int64> (1, static_cast<juce::int64> (0.0005 * sampleRate));
    float dip = first;
    for (auto from = hit + settle; from + slice <= edge; from += slice)
        dip = std::min (dip, peakBetween (mix, from, from + slice));
    return dip < secondHitDip * first;
}

// The loudest sample from `from` up to `to`, and where the sound first reaches half of it on the
// way there (a hit's sharp edge). `at` is -1 when the span holds nothing but silence.
struct LoudestPeak
{
    juce::int64 at = -1, halfway = -1;
    float level = 0.0f;
};
LoudestPeak loudestPeakIn (const std::vector<float>& signal, juce::int64 from, juce::int64 to)
{
    LoudestPeak peak;
    const auto first = std::max<juce::int64> (0, from);
    for (auto k = first; k < std::min<juce::int64> (to, static_cast<juce::int64> (signal.size())); ++k)
        if (std::abs (signal[static_cast<size_t> (k)]) > peak.level)
            peak.level = std::abs (signal[static_cast<size_t> (k)]), peak.at = k;
    peak.halfway = peak.at;
    for (auto k = first; k < peak.at; ++k)
        if (std::abs (signal[static_cast<size_t> (k)]) >= 0.5f * peak.level)
        {
            peak.halfway = k;
            break;
        }
    return peak;
}

// Two hits a few milliseconds apart are one step: its timing is the louder hit's, as the accent
// is what the ear takes as the beat (a laid-back snare over a hat on the grid is laid back). A hit
// at least twice as loud within 25 ms replaces the first, judged on the whole mix (a kick's weight
// is below the band the edges are found in). Returns that hit's sharp edge (where it first
// reaches half its peak), or the position given.
juce::int64 louderHitOnTheSameStep (const std::vector<float>& mix, juce::int64 position, juce::int64 numSamples, double sampleRate)
{
    const auto settle = static_cast<juce::int64> (0.003 * sampleRate);
    const auto reach = std::min (numSamples - 1, position + static_cast<juce::int64> (0.025 * sampleRate));
    const float first = peakBetween (mix, position, position + settle);
    const auto peak = loudestPeakIn (mix, position + settle, reach);
    if (peak.at < 0 || peak.level < 2.0f * first)
        return position;
    return isSecondHit (mix, position, peak.halfway, sampleRate) ? peak.halfway : position;
}

// A kick a few milliseconds after a hat, too close for a dip between them, is the louder hit of
// the step all the same: the hat's first moments carry next to no low band, the kick's are nearly
// all low band. Found on the low band itself (a hat at its loudest can outshine the kick's first
// milliseconds in the mix). Returns where the kick's low band first reaches a tenth of its peak, or -1.
juce::int64 kickJustAfter (const std::vector<float>& mix, const std::vector<float>& low, const PrefixSums& levels, const PrefixSums& lowBand,
                           juce::int64 position, double heaviestLow, double sampleRate)
{
    const auto ms = [sampleRate] (double milliseconds) { return static_cast<juce::int64> (milliseconds * sampleRate / 1000.0); };
    const auto size = static_cast<juce::int64> (low.size());
    // As loud as the recording's kicks: a bass line 6 dB or more under them is no kick.
    const auto peak = loudestPeakIn (low, position + ms (2.0), std::min (size - 1, position + ms (50.0)));
    if (peak.at < 0 || peak.level < kickShareOfHeaviest * heaviestLow)
        return -1;
    // Where its low band starts, from a little before the hat. Struck with the hat, the kick is no
    // later hit, and neither is a kick's own body a millisecond after its beater's click.
    const float level = std::max (0.1f * peak.level, 2.0f * peakBetween (low, position - ms (7.0), position - ms (2.0)));
    juce::int64 kick = -1;
    for (auto k = std::max<juce::int64> (0, position - ms (2.0)); k < peak.at; ++k)
        if (std::abs (low[static_cast<size_t> (k)]) >= level)
        {
            kick = k;
            break;
        }
    if (kick < position + ms (2.0) || kick > position + ms (25.0))
        return -1;
    const auto rms = [] (const PrefixSums& sums, juce::int64 from, juce::int64 to)
    {
        return std::sqrt (sums.squaresBetween (static_cast<size_t> (from), static_cast<size_t> (to))
                          / static_cast<double> (std::max<juce::int64> (1, to - from)));
    };
    // Next to no low band at the hat, nearly all low band at the kick, and the kick the louder.
    const double lowAtTheHat = rms (lowBand, position, position + ms (1.0));
    const double lowAtTheKick = rms (lowBand, kick, kick + ms (4.0));
    if (lowAtTheKick < 4.0 * lowAtTheHat || lowAtTheKick < 0.5 * rms (levels, kick, kick + ms (4.0))
        || peakBetween (mix, kick, kick + ms (25.0)) < 1.2f * peakBetween (mix, position, kick))
        return -1;
    return kick;
}

// The window a peak is searched in can hold a kick a few milliseconds before the sharper edges
// of a hat: both are hits, the earlier first. Returns where the earlier one's low band (`low`)
// first reaches half its peak, or -1 when nothing between `from` and `start` rises there out of
// a quieter moment, loud enough to be a drum (`floor`).
juce::int64 lowHitJustBefore (const std::vector<float>& low, juce::int64 start, juce::int64 from, float floor, double sampleRate)
{
    const auto ms = [sampleRate] (double milliseconds) { return static_cast<juce::int64> (milliseconds * sampleRate / 1000.0); };
    const auto peak = loudestPeakIn (low, from, start - ms (1.0));
    if (peak.at < 0 || peak.level < floor)
        return -1;
    if (peak.halfway <= from || peakBetween (low, peak.halfway - ms (10.0), peak.halfway - ms (1.0)) >= 0.25f * peak.level)
        return -1;
    return peak.halfway;
}

// Under a ring, the start found above is where a hit tops the ring, which for a hat that swells
// (a maraca, a hat with a soft pre-attack) is well into it. It began where the ring's envelope
// stopped falling: walk back from that start, half a millisecond at a time, while the envelope
// keeps falling and stays above the ring's lowest plus a tenth of the hit's rise from it.
juce::int64 startUnderRing (const PrefixSums& sums, const std::vector<float>& mono, juce::int64 start, juce::int64 earliestAllowed, double sampleRate)
{
    if (peakBetween (mono, start - static_cast<juce::int64> (0.005 * sampleRate), start) < 0.1f * peakBetween (mono, start, start + 512))
        return start; // no ring: the start found stands
    const auto block = std::max<juce::int64> (8, static_cast<juce::int64> (0.0005 * sampleRate));
    const auto from = std::max ({ earliestAllowed, 2 * block + 1, start - static_cast<juce::int64> (0.012 * sampleRate) });
    const auto blocks = (start - from) / block;
    // The high frequencies over a millisecond: a noisy hit's single peaks wander too much to show
    // its swell, and a bass note's level rises and falls with its phase.
    const auto level = [&sums, &mono, block] (juce::int64 end)
    {
        const auto to = std::min<juce::int64> (end, static_cast<juce::int64> (mono.size()));
        return std::sqrt (sums.differencesBetween (static_cast<size_t> (std::max<juce::int64> (1, to - 2 * block)), static_cast<size_t> (to)));
    };
    double hit = 0.0;
    for (auto end = start + 2 * block; end <= start + 512; end += block)
        hit = std::max (hit, level (end));
    double floor = hit;
    for (juce::int64 j = 0; j < blocks; ++j)
        floor = std::min (floor, level (start - j * block));
    const double threshold = floor + 0.1 * (hit - floor);
    juce::int64 j = 0;
    for (double later = level (start + block); j < blocks; ++j)
    {
        const double now = level (start - j * block);
        if (now < threshold || now >= 1.1 * later) // a tenth of wander in the swell is noise
            break;
        later = now;
    }
    return start - j * block;
}

// Where in the window the sound's high-frequency energy rises most sharply, for a hit that starts
// in noise or under a louder sound's ring: there a single large step, or the first moment of
// plenty, says nothing. The short span after each sample against the one before it, among spans
// holding at least a quarter of the window's most; then the first sample of that span whose step
// reaches half the span's largest.
juce::int64 sharpestRiseIn (const PrefixSums& sums, const std::vector<float>& mono, juce::int64 windowStart, juce::int64 windowEnd)
{
    const auto energyFrom = [&sums] (juce::int64 k) { return sums.differencesBetween (static_cast<size_t> (k), static_cast<size_t> (k + edgeSpan)); };
    const auto first = std::max<juce::int64> (edgeSpan + edgeGuard + 1, windowStart);
    double most = 0.0;
    for (auto k = first; k + edgeSpan <= windowEnd; ++k)
        most = std::max (most, energyFrom (k));
    auto spanStart = first;
    double sharpest = -1.0;
    for (auto k = first; k + edgeSpan <= windowEnd; ++k)
    {
        const double after = energyFrom (k);
        if (after < 0.25 * most)
            continue;
        const double rise = after / (energyFrom (k - edgeGuard - edgeSpan) + 1.0e-12);
        if (rise > sharpest)
            sharpest = rise, spanStart = k;
    }
    const auto spanEnd = std::min (windowEnd, spanStart + edgeSpan);
    float steepest = 0.0f;
    for (auto k = spanStart; k < spanEnd; ++k)
        steepest = std::max (steepest, stepAt (mono, k));
    for (auto k = spanStart; k < spanEnd; ++k)
        if (stepAt (mono, k) >= 0.5f * steepest)
            return k;
    return spanStart;
}

// Whether the high-frequency energy of the 11 ms from `edge` (or of the 11 ms from halfway into
// them, for a hit that swells) reaches this many times what the ring before it would leave there
// as it decays: its energy over the 11 ms before, times how much it fell from the 11 ms before
// those (at most a factor 0.3 is trusted, at least none).
constexpr double ringOutgrowth = 2.5;
bool outgrowsRing (const PrefixSums& sums, juce::int64 edge)
{
    const auto span = static_cast<juce::int64> (512), guard = static_cast<juce::int64> (attackGuard);
    const auto energy = [&sums] (juce::int64 from, juce::int64 to)
    { return sums.differencesBetween (static_cast<size_t> (std::max<juce::int64> (0, from)), static_cast<size_t> (std::max<juce::int64> (0, to))); };
    const double earlier = energy (edge - 2 * span - guard, edge - span - guard), ring = energy (edge - span - guard, edge - guard);
    const double after = std::max (energy (edge, edge + span), energy (edge + span / 2, edge + span / 2 + span));
    const double decay = juce::jlimit (0.3, 1.0, ring / (earlier + 1.0e-12));
    return ring > 0.0 && after >= ringOutgrowth * ring * decay;
}

// An open hat's ring beats: its high frequencies swell again long after its attack, outgrowing
// their decay without reaching much over what rang just before. A hat's attack brings half as much
// again as the 11 ms before it.
constexpr double clearRise = 1.5;
bool risesOverWhatRang (const PrefixSums& sums, juce::int64 edge)
{
    const auto at = static_cast<size_t> (edge), span = static_cast<size_t> (512), guard = static_cast<size_t> (attackGuard);
    return at >= span + guard && sums.differencesBetween (at, at + span) >= clearRise * sums.differencesBetween (at - span - guard, at - guard);
}

// A new hit stands out of what was sounding: its first 10 ms reach above the loudest of the ring
// before it (from 15 ms after the last hit's start, whose own attack is no ring, to just before
// this one). A ringing hat's or a kick's wobble, a snare's rattle stay under the ring they are
// part of. Within 50 ms of the last hit, a softer peak, or one without a dip before it, is that
// hit's own second one (an open hat's swell).
bool risesAboveWhatRang (const PrefixSums& sums, const std::vector<float>& mono, const std::vector<float>& mix, juce::int64 start,
                         juce::int64 edge, juce::int64 lastHit, double sampleRate)
{
    const auto ms = [sampleRate] (double milliseconds) { return static_cast<juce::int64> (milliseconds * sampleRate / 1000.0); };
    const float hit = peakBetween (mono, start, std::max (start, edge) + ms (10.0));
    if (lastHit >= 0 && start - lastHit < ms (ownPeakMs))
        return hit >= peakBetween (mono, lastHit, lastHit + ms (10.0)) && isSecondHit (mix, lastHit, start, sampleRate);
    const auto from = lastHit >= 0 ? std::max (start - ms (45.0), lastHit + ms (15.0)) : start - ms (45.0);
    if (hit >= peakBetween (mono, from, start - ms (3.0)))
        return true;
    // Under a louder, lower ring (a snare's, a tom's) a hat still brings sharper steps than the ring
    // has, or, struck softly (an open hat whose first moments are its quietest), twice the ring's
    // high-frequency energy per sample.
    const auto steepestStep = [&mono] (juce::int64 a, juce::int64 b)
    {
        float most = 0.0f;
        for (auto k = std::max<juce::int64> (1, a); k < std::min<juce::int64> (b, static_cast<juce::int64> (mono.size())); ++k)
            most = std::max (most, stepAt (mono, k));
        return most;
    };
    if (steepestStep (start, std::max (start, edge) + ms (10.0)) >= steepestStep (from, start - ms (3.0)))
        return true;
    const auto brightness = [&sums, size = static_cast<juce::int64> (mono.size())] (juce::int64 a, juce::int64 b)
    {
        const auto first = std::max<juce::int64> (1, a), end = std::min (b, size);
        return end > first ? sums.differencesBetween (static_cast<size_t> (first), static_cast<size_t> (end)) / static_cast<double> (end - first) : 0.0;
    };
    return brightness (start, start + ms (10.0)) >= 2.0 * brightness (from, start - ms (3.0));
}

std::vector<float> mixToMono (const juce::AudioBuffer<float>& audio)
{
    const int channels = audio.getNumChannels();
    std::vector<float> mono (static_cast<size_t> (audio.getNumSamples() + leadingSilence), 0.0f);
    if (channels == 0)
        return mono;
    for (int c = 0; c < channels; ++c)
    {
        const float* samples = audio.getReadPointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mono[static_cast<size_t> (i + leadingSilence)] += samples[i];
    }
    for (auto& s : mono)
        s /= static_cast<float> (channels);
    return mono;
}
// Onsets are found in the mix without its low end: a bass line's slow swings make the band
// energies rise and fall with its phase, burying soft hits under an adaptive threshold raised by
// the bass. A second-order high-pass (RBJ biquad) at 150 Hz keeps every drum's attack.
std::vector<float> withoutLowEnd (const std::vector<float>& mono, double sampleRate)
{
    constexpr double cutoff = 150.0;
    if (! (sampleRate > 2.0 * cutoff))
        return mono;
    const double w = juce::MathConstants<double>::twoPi * cutoff / sampleRate;
    const double alpha = std::sin (w) / juce::MathConstants<double>::sqrt2; // Q = 1 / sqrt 2
    const double cosW = std::cos (w);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + cosW) / 2.0 / a0, b1 = -(1.0 + cosW) / a0, b2 = b0;
    const double a1 = -2.0 * cosW / a0, a2 = (1.0 - alpha) / a0;

    std::vector<float> filtered (mono.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t k = 0; k < mono.size(); ++k)
    {
        const double x = mono[k];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        filtered[k] = static_cast<float> (y);
    }
    return filtered;
}
} // namespace

std::vector<Onset> TransientDetector::detectOnsets (const juce::AudioBuffer<float>& audio, double sampleRate) const
{
    std::vector<Onset> onsets;
    if (audio.getNumSamples() < frameSize)
        return onsets;
    const auto mix = mixToMono (audio);
    const auto mono = withoutLowEnd (mix, sampleRate);
    const PrefixSums levels (mix); // velocities are measured on the whole mix
    // What the high-pass took away: where a kick's weight shows, and a hat has none.
    std::vector<float> below (mix.size());
    for (size_t k = 0; k < mix.size(); ++k)
        below[k] = mix[k] - mono[k];
    const PrefixSums lowBand (below);
    const auto numSamples = static_cast<juce::int64> (mono.size());

    const int count = static_cast<int> ((numSamples - frameSize) / hopSize);
    if (count <= 0)
        return onsets;

    const PrefixSums sums (mono);
    const float loudestInMix = peakBetween (mix, 0, numSamples);
    double loudestAttack = 0.0;
    for (juce::int64 k = 0; k + attackWindow <= numSamples; k += hopSize)
        loudestAttack = std::max (loudestAttack, sums.differencesBetween (static_cast<size_t> (k), static_cast<size_t> (k + attackWindow)));
    // The loudest moment of the low band: where the kicks are (a bass line stays well under them).
    const double heaviestLow = peakBetween (below, 0, numSamples);
    std::vector<double> novelty (static_cast<size_t> (count), 0.0);
    double previous[3] = { 0.0, 0.0, 0.0 };
    for (int f = 0; f < count; ++f)
    {
        const auto s = static_cast<size_t> (f) * hopSize;
        // The third band is the high frequencies (the first difference) over the middle band's
        // span, weighted to stand beside the others: a hat's attack barely moves the level bands,
        // and over a whole frame a ringing open hat or a reverb tail hides it.
        const double bands[3] = { std::sqrt (sums.squaresBetween (s, s + 256)),
                                  std::sqrt (sums.squaresBetween (s + 256, s + middleBandEnd)),
                                  highBandWeight * std::sqrt (sums.differencesBetween (s + 1, s + middleBandEnd)) };
        double value = 0.0;
        for (int b = 0; b < 3; ++b)
        {
            if (f > 0)
                value += std::max (0.0, bands[b] - previous[b]);
            previous[b] = bands[b];
        }
        novelty[static_cast<size_t> (f)] = value;
    }

    // Median of three (at the ends, the larger of the two that exist).
    std::vector<double> smoothed (novelty.size());
    for (int i = 0; i < count; ++i)
    {
        const auto at = [&novelty] (int k) { return novelty[static_cast<size_t> (k)]; };
        if (count == 1)
            smoothed[0] = at (0);
        else if (i == 0 || i == count - 1)
            smoothed[static_cast<size_t> (i)] = std::max (at (i), at (i == 0 ? 1 : i - 1));
        else
        {
            double window[3] = { at (i - 1), at (i), at (i + 1) };
            std::sort (window, window + 3);
            smoothed[static_cast<size_t> (i)] = window[1];
        }
    }

    // Local mean and deviation over 101 frames, from running sums.
    std::vector<double> sum (static_cast<size_t> (count) + 1, 0.0), sumSquares (static_cast<size_t> (count) + 1, 0.0);
    for (int i = 0; i < count; ++i)
    {
        sum[static_cast<size_t> (i) + 1] = sum[static_cast<size_t> (i)] + smoothed[static_cast<size_t> (i)];
        sumSquares[static_cast<size_t> (i) + 1] = sumSquares[static_cast<size_t> (i)] + smoothed[static_cast<size_t> (i)] * smoothed[static_cast<size_t> (i)];
    }
    const auto localStats = [&] (int i, double& mean, double& deviation)
    {
        const int from = std::max (0, i - 50);
        const int to = std::min (count, i + 50);
        const double n = to - from;
        mean = (sum[static_cast<size_t> (to)] - sum[static_cast<size_t> (from)]) / n;
        const double variance = (sumSquares[static_cast<size_t> (to)] - sumSquares[static_cast<size_t> (from)]) / n - mean * mean;
        deviation = std::sqrt (std::max (0.0, variance));
    };

    // The same 101 frames, for a peak under the threshold: their median and their largest value.
    const auto neighbourhood = [&] (int i) { return std::make_pair (smoothed.begin() + std::max (0, i - 50), smoothed.begin() + std::min (count, i + 50)); };
    std::vector<double> neighbours;
    const auto localMedian = [&] (int i)
    {
        neighbours.assign (neighbourhood (i).first, neighbourhood (i).second);
        const auto middle = neighbours.begin() + static_cast<std::ptrdiff_t> (neighbours.size() / 2);
        std::nth_element (neighbours.begin(), middle, neighbours.end());
        return *middle;
    };
    const auto localMost = [&] (int i) { return *std::max_element (neighbourhood (i).first, neighbourhood (i).second); };

    const double stdDevMult = 2.5 - sensitivity;
    const int minGap = static_cast<int> (minimumGapMs / 1000.0 * sampleRate / hopSize);
    int lastPeak = -1;
    juce::int64 lastPosition = -1;
    // The last hit reported, when it was no kick: where it starts and its brightness then.
    juce::int64 lastHatStart = -1;
    double lastHatBrightness = 0.0;
    const auto brightnessAfter = [&sums, span = static_cast<juce::int64> (swellMeasureSeconds * sampleRate)] (juce::int64 from)
    { return sums.differencesBetween (static_cast<size_t> (std::max<juce::int64> (0, from)), static_cast<size_t> (std::max<juce::int64> (0, from + span))); };
    const auto minGapSamples = static_cast<juce::int64> (minGap) * hopSize;

    for (int i = 2; i <= count - 3; ++i)
    {
        const double value = smoothed[static_cast<size_t> (i)];
        // The median of three turns every sharp attack into a two-frame plateau: a peak rises above
        // the frames before it and is not exceeded by the two after it (the plateau's first frame).
        const bool isPeak = value > smoothed[static_cast<size_t> (i - 2)] && value > smoothed[static_cast<size_t> (i - 1)]
                            && value >= smoothed[static_cast<size_t> (i + 1)] && value >= smoothed[static_cast<size_t> (i + 2)];
        if (! isPeak)
            continue;

        double mean = 0.0, deviation = 0.0;
        localStats (i, mean, deviation);
        // Beside loud hits the threshold stands too high for a soft hat between them (the loud
        // hits raise the local deviation): a peak far above the local median still counts, when
        // its attack is sharp and clearly audible.
        const bool underThreshold = value <= std::max (0.001, stdDevMult * deviation + mean);
        if (underThreshold
            && ! (value > 0.001 && value >= quietPeakShareOfLoudest * localMost (i) && value > quietPeakOverMedian * localMedian (i)))
            continue;
        if (lastPeak >= 0 && i - lastPeak < minGap)
            continue;

        // The hit lies somewhere in the peak frame's band windows, which start at 64 i and reach
        // 1024 samples on (the middle band sees a hit that far ahead, and its peak can be the only
        // one a hit makes): search from two hops before the frame to the middle band's end.
        const juce::int64 windowStart = std::max<juce::int64> (0, static_cast<juce::int64> (hopSize) * (i - 2));
        const juce::int64 windowEnd = std::min<juce::int64> (static_cast<juce::int64> (hopSize) * i + middleBandEnd, numSamples - 1);
        // The loudest sample tells silence from sound, but in a slowly decaying hit it can lie
        // anywhere in the first few hundred samples; where the hit's sharp edge starts is where the
        // hit is. That is the first sample whose step from the one before reaches half the window's
        // largest step (a bass line, moving slowly, takes no part).
        juce::int64 position = static_cast<juce::int64> (hopSize) * (i - 2) + 128;
        float loudest = -1.0f, steepest = 0.0f;
        for (juce::int64 k = windowStart; k < windowEnd; ++k)
        {
            const float magnitude = std::abs (mono[static_cast<size_t> (k)]);
            if (magnitude > loudest)
            {
                loudest = magnitude;
                position = k;
            }
            if (k >= 1)
                steepest = std::max (steepest, stepAt (mono, k));
        }

        if (loudest < silenceFloor)
            continue;

        for (juce::int64 k = std::max<juce::int64> (1, windowStart); k < windowEnd; ++k)
        {
            if (stepAt (mono, k) >= 0.5f * steepest)
            {
                position = k;
                break;
            }
        }

        // A real onset is where the high-frequency energy rises (a bass line's does not), judged at
        // the hit's sharp edge. A ringing open hat can hide that rise for a kick after it: then a
        // rise from where the hit starts counts, for a hit loud enough to be a drum.
        // How much a measure grows from the window ending just before `at` to the one from `at` on.
        const auto growth = [&sums] (double (PrefixSums::*between) (size_t, size_t) const, juce::int64 at, double factor)
        {
            const auto k = static_cast<size_t> (at);
            const double after = (sums.*between) (k, k + attackWindow);
            const double before = k > attackGuard + attackWindow ? (sums.*between) (k - attackGuard - attackWindow, k - attackGuard) : 0.0;
            return after > factor * before;
        };
        const auto attackRises = [&] (juce::int64 at) { return growth (&PrefixSums::differencesBetween, at, minimumAttackRise); };
        // Over a ringing hat, a loud hit shows in its energy as a whole (a kick's body, a snare
        // over the hat it falls on): four times that of the moments before.
        const auto bodyRises = [&] (juce::int64 at) { return growth (&PrefixSums::squaresBetween, at, minimumBodyRise); };
        // An edge found only by its energy's rise must still bring a share of the high frequencies
        // the recording's loudest attacks bring: a tail's or a bass note's wobble brings next to none.
        const auto audibleAttack = [&] (juce::int64 at, double share)
        {
            return sums.differencesBetween (static_cast<size_t> (at), static_cast<size_t> (at) + attackWindow) >= share * loudestAttack;
        };
        const auto earliestStart = lastPosition >= 0 ? lastPosition + minGapSamples : juce::int64 { 0 };
        // A kick with no click (a sine swept down, as drum machines make them) brings no high
        // frequencies at all: its low band rising from quiet, as loud as the recording's kicks.
        const auto lowHitAt = [&] (juce::int64 at)
        {
            const auto span = static_cast<size_t> (0.01 * sampleRate);
            const auto k = static_cast<size_t> (std::max<juce::int64> (0, at));
            const double after = lowBand.squaresBetween (k, k + span);
            const double before = k > 2 * span ? lowBand.squaresBetween (k - 2 * span, k) / 2.0 : 0.0;
            return after > 4.0 * before && peakBetween (below, at, at + static_cast<juce::int64> (0.03 * sampleRate)) >= kickShareOfHeaviest * heaviestLow;
        };
        const auto isAttack = [&] (juce::int64 edge, juce::int64 start)
        {
            const float peak = peakBetween (mix, start, start + 512);
            if (peak < faintestHitShare * loudestInMix)
                return false;
            return attackRises (edge) || (peak >= audibleHitShare * loudestInMix && attackRises (start))
                   || (peak >= loudHitShare * loudestInMix && bodyRises (start));
        };
        // The hit's time is where its rise begins, not its sharpest edge.
        auto start = startOfTheRise (mono, position, earliestStart, sampleRate);
        // A kick a few milliseconds before a hat: its edges are softer than the hat's, yet it is a
        // hit of its own and comes first (the next peak finds the hat).
        if (const auto earlier = lowHitJustBefore (below, start, std::max (windowStart, earliestStart), audibleHitShare * loudestInMix, sampleRate); earlier >= 0)
            if (const auto earlierStart = startOfTheRise (mix, earlier, earliestStart, sampleRate); isAttack (earlier, earlierStart))
                position = earlier, start = earlierStart;
        if (! isAttack (position, start))
        {
            // In noise a single step is as large as a soft hit's, and the edge above can lie in
            // the noise before the hit: look again where the steps' energy over a short span rises.
            // A second edge of the hit just found (an open hat's) is no hit of its own.
            const auto afterLastHit = lastPosition >= 0 ? lastPosition + static_cast<juce::int64> (secondEdgeSeconds * sampleRate) : juce::int64 { 0 };
            if (const auto edge = sharpestRiseIn (sums, mono, windowStart, windowEnd); edge != position)
                if (const auto edgeStart = startOfTheRise (mono, edge, earliestStart, sampleRate);
                    edgeStart >= afterLastHit && attackRises (edge) && audibleAttack (edge, faintestAttackShare) && isAttack (edge, edgeStart))
                    position = edge, start = edgeStart;
        }
        // A softer rise counts for a hit that stands out of the ring before it (reverb smears every
        // attack; a tail's wobble never stands out).
        const bool softAttack = growth (&PrefixSums::differencesBetween, position, softAttackRise)
                                && peakBetween (mix, start, start + 512) >= faintestHitShare * loudestInMix
                                && risesAboveWhatRang (sums, mono, mix, start, position, lastPosition, sampleRate);
        // A hat under the ring of a louder one rises little over the ring as it is, and much over
        // what the ring's own decay would leave. A clear one needs no more; a faint one must also
        // stand out of the ring (a ringing hat's own beating outgrows its decay too).
        bool outgrowsTheRing = false, clearlyOutgrowsTheRing = false;
        if (! isAttack (position, start) && ! softAttack)
            if (const auto edge = sharpestRiseIn (sums, mono, windowStart, windowEnd); outgrowsRing (sums, edge))
                if (const auto edgeStart = startOfTheRise (mono, edge, earliestStart, sampleRate);
                    peakBetween (mix, edgeStart, edgeStart + 512) >= faintestHitShare * loudestInMix && audibleAttack (edge, faintestAttackShare))
                {
                    // Within 50 ms of the last hit, the rule for a hit's own second peak stands.
                    const bool clear = audibleAttack (edge, clearAttackShare) && risesOverWhatRang (sums, edge)
                                       && (lastPosition < 0 || edge - lastPosition >= static_cast<juce::int64> (ownPeakMs / 1000.0 * sampleRate));
                    if (clear || risesAboveWhatRang (sums, mono, mix, edgeStart, edge, lastPosition, sampleRate))
                        outgrowsTheRing = true, clearlyOutgrowsTheRing = clear, position = edge, start = edgeStart;
                }
        if (underThreshold && ! (attackRises (position) && audibleAttack (position, quietPeakAttackShare)))
            continue;
        if (! isAttack (position, start) && ! softAttack && ! outgrowsTheRing)
            continue;
        if (! audibleAttack (position, faintestAnyAttackShare) && ! lowHitAt (start))
            continue;
        auto edge = position;
        bool louderHitTaken = false;
        if (const auto louder = louderHitOnTheSameStep (mix, position, numSamples, sampleRate); louder != position)
            if (const auto louderStart = startOfTheRise (mono, louder, position, sampleRate); isAttack (louder, louderStart))
                start = louderStart, edge = louder, louderHitTaken = true;
        position = start;

        // Two peaks of one hit (its middle band's, then its first band's) find the same attack.
        if (lastPosition >= 0 && position < lastPosition + minGapSamples)
            continue;
        if (! clearlyOutgrowsTheRing && ! risesAboveWhatRang (sums, mono, mix, position, edge, lastPosition, sampleRate))
            continue;
        lastPeak = i;
        lastPosition = position;

        Onset onset;
        onset.samplePosition = std::max<juce::int64> (0, position - leadingSilence);
        const double energy = levels.squaresBetween (static_cast<size_t> (position), static_cast<size_t> (position) + 256);
        onset.velocity = static_cast<float> (juce::jlimit (0.1, 1.0, 5.0 * std::sqrt (energy / 256.0)));
        const auto lowSpan = static_cast<size_t> (lowBandSeconds * sampleRate);
        const auto at = static_cast<size_t> (position);
        const double lowAfter = std::sqrt (lowBand.squaresBetween (at, at + lowSpan) / static_cast<double> (lowSpan));
        const double lowBefore = at > lowSpan ? std::sqrt (lowBand.squaresBetween (at - lowSpan, at) / static_cast<double> (lowSpan)) : 0.0;
        onset.lowLevel = static_cast<float> (std::max (0.0, lowAfter - lowBefore));
        onset.confidence = static_cast<float> (juce::jlimit (0.0, 1.0, (value - mean) / (deviation + 0.0001) / stdDevMult));
        // Only when the hit is reported changes below, never what is found: its position for what
        // follows stays. A kick just after a hat gives the step its time. A hat's start is where it
        // began to rise under the ring; a hit with weight below the high-pass (a kick, a snare's
        // body) rises largely where the analysed signal does not show it: its start stays.
        const double whole = std::sqrt (levels.squaresBetween (at, at + lowSpan) / static_cast<double> (lowSpan));
        const bool weightless = onset.lowLevel < weightlessShare * whole;
        if (weightless && lastHatStart >= 0 && position - lastHatStart >= static_cast<juce::int64> (swellSecondsMin * sampleRate)
            && position - lastHatStart <= static_cast<juce::int64> (swellSecondsMax * sampleRate)
            && brightnessAfter (position - static_cast<juce::int64> ((swellMeasureSeconds + 0.001) * sampleRate)) >= lastHatBrightness)
        {
            onsets.back().velocity = std::max (onsets.back().velocity, onset.velocity);
            continue;
        }
        // A hat's click can carry a little low band of its own (or a ring's): anything short of a kick counts.
        const bool heavy = onset.lowLevel >= 2.0 * weightlessShare * whole;
        lastHatStart = heavy ? -1 : position;
        lastHatBrightness = heavy ? 0.0 : brightnessAfter (position);
        if (const auto kick = louderHitTaken ? -1 : kickJustAfter (mix, below, levels, lowBand, position, heaviestLow, sampleRate); kick > position)
            onset.samplePosition = std::max<juce::int64> (0, kick - leadingSilence);
        else if (weightless)
            onset.samplePosition = std::max<juce::int64> (0, startUnderRing (sums, mono, position, earliestStart, sampleRate) - leadingSilence);
        onsets.push_back (onset);
    }
    // A kick reported where it follows its hat can land after a hit found next: the list stays in order.
    std::stable_sort (onsets.begin(), onsets.end(), [] (const Onset& a, const Onset& b) { return a.samplePosition < b.samplePosition; });
    return onsets;
}
