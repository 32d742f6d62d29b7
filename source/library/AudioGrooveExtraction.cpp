#include "library/AudioGrooveExtraction.h"

#include "diagnostics/DiagnosticLog.h"
#include "groove/MidiFileReading.h"
#include "library/TonalOnsets.h"
#include "library/TransientDetector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Pulsekin
{
namespace
{
constexpr int gridSteps = 64;
constexpr float positionWeights[16] = { 1.0f, 0.3f, 0.5f, 0.3f, 0.8f, 0.25f, 0.4f, 0.25f,
                                        0.9f, 0.3f, 0.5f, 0.3f, 0.85f, 0.25f, 0.4f, 0.35f };

struct FilledStep
{
    bool filled = false;
    double timing = 0.0;
    float velocity = 0.0f;
};

struct Pass
{
    std::vector<int> steps;
    double window; // in steps
    float minimumConfidence;
};

std::vector<Pass> assignmentPasses()
{
    Pass beats13 { {}, 0.75, 0.2f }, beats24 { {}, 0.75, 0.15f }, offbeats { {}, 0.7, 0.1f }, rest { {}, 0.7, 0.05f };
    for (int step = 0; step < gridSteps; ++step)
    {
        if (step % 8 == 0)
            beats13.steps.push_back (step);
        else if (step % 8 == 4)
            beats24.steps.push_back (step);
        else if (step % 4 == 2)
            offbeats.steps.push_back (step);
        rest.steps.push_back (step);
    }
    return { beats13, beats24, offbeats, rest };
}

struct Grid
{
    double start = 0.0; // samples
    double step = 0.0;  // samples per sixteenth
};

bool isStrong (const Onset& onset) { return onset.confidence > 0.4f && onset.velocity > 0.3f; }

// How well a grid explains the onsets: each onset near a line counts by its strength, more on
// the beats, where a loop's strong hits belong.
double gridScore (const std::vector<Onset>& onsets, double start, double step)
{
    double score = 0.0;
    for (const auto& onset : onsets)
    {
        const double position = (static_cast<double> (onset.samplePosition) - start) / step;
        const double line = std::round (position);
        if (line < 0.0 || line >= gridSteps)
            continue;
        const double distance = std::abs (position - line);
        if (distance >= 0.15)
            continue;
        const auto k = static_cast<int> (line);
        const double onBeat = k % 4 == 0 ? (k % 8 == 0 ? 2.0 : 1.6) : 1.0;
        score += (1.0 - distance / 0.15) * onset.confidence * onset.velocity * onBeat;
    }
    return score;
}

constexpr double smallestDriftWorthFollowing = 0.1; // steps, over the whole grid

// Two-sided 95 % quantile of Student's t: how many standard errors a slope fitted through a few
// hits may stray by chance.
double studentT975 (size_t degreesOfFreedom)
{
    static constexpr double quantiles[] = { 12.71, 4.30, 3.18, 2.78, 2.57, 2.45, 2.36, 2.31, 2.26, 2.23 };
    return degreesOfFreedom >= 1 && degreesOfFreedom <= 10 ? quantiles[degreesOfFreedom - 1] : 2.1;
}

// The grid the loop was played on: a search over the step (within 10 % of the host tempo's, so a
// loop a little off it still locks) and over where its first line lies (at most half a step from
// the first clear hit, or a few steps before it when the downbeat itself was too soft to find),
// for the grid that lays the most hits, the strong ones on the beats, on lines. A consistently
// early or late layer cannot drag it a step: the whole loop is weighed at once. Then a
// least-squares line through the kicks on the beats, over the first bar, two bars, then all four:
// every hit's small error averages out. Only beats 1 and 3 are used when they are enough, so a
// laid-back backbeat or a swung off-beat is measured, not fitted.
Grid fitGrid (const std::vector<Onset>& onsets, double tempoStep)
{
    std::vector<const Onset*> strong;
    float loudest = 0.0f;
    for (const auto& onset : onsets)
    {
        loudest = std::max (loudest, onset.velocity * onset.confidence);
        if (isStrong (onset))
            strong.push_back (&onset);
    }

    Grid grid { static_cast<double> (onsets.front().samplePosition), tempoStep };
    for (const auto& onset : onsets)
        if (onset.velocity * onset.confidence >= 0.25f * loudest)
        {
            grid.start = static_cast<double> (onset.samplePosition);
            break;
        }

    // A loop starts where it was cut, on its first clear hit: a grid that lays that hit well off
    // a line must explain the rest clearly better (loud skip notes of a jazz ride, swung to the
    // last third of each beat, would otherwise take the beats' place).
    constexpr double offTheFirstHit = 0.85;
    // Coarse, then fine around the best; the host's own tempo wins a tie.
    const double firstHit = grid.start;
    double bestScore = -1.0;
    const auto search = [&] (double stepFrom, double stepTo, double stepIncrement, double phaseFrom, double phaseTo,
                             double phaseIncrement, int stepsBack)
    {
        for (double step = stepFrom; step <= stepTo + 1.0e-9; step += stepIncrement)
            for (int back = 0; back <= stepsBack; ++back)
                for (double phase = phaseFrom; phase <= phaseTo + 1.0e-9; phase += phaseIncrement)
                {
                    const double start = firstHit - back * step + phase * step;
                    const double score = gridScore (onsets, start, step) * (1.0 - 0.02 * back)
                                         * (1.0 - 0.05 * std::abs (step / tempoStep - 1.0))
                                         * (std::abs (phase) > 0.15 ? offTheFirstHit : 1.0);
                    if (score > bestScore)
                    {
                        bestScore = score;
                        grid = { start, step };
                    }
                }
    };
    search (0.9 * tempoStep, 1.1 * tempoStep, 0.005 * tempoStep, -0.5, 0.5, 0.05, 3);
    const double coarseStep = grid.step;
    const double coarsePhase = (grid.start - firstHit) / grid.step;
    search (coarseStep - 0.005 * tempoStep, coarseStep + 0.005 * tempoStep, 0.0005 * tempoStep, coarsePhase - 0.05,
            coarsePhase + 0.05, 0.005, 0);
    if (strong.size() < 2)
        return grid;

    // The search has the step to within a twentieth of a percent: the strong hits only refine it,
    // and only the heaviest of them, those whose low band rises most (the kicks, which is where a
    // listener hears the beat; a hat or snare layer pushed or dragged against them is groove, and
    // velocities cannot tell them apart, as loud hats reach full velocity too).
    const Grid searched = grid;
    float heaviest = 0.0f;
    for (const auto* onset : strong)
        heaviest = std::max (heaviest, onset->lowLevel);
    for (const int reach : { 16, 32, gridSteps })
    {
        struct Anchor { double line, position; };
        std::vector<Anchor> beats, downbeats;
        for (const auto* onset : strong)
        {
            if (onset->lowLevel < 0.5f * heaviest)
                continue;
            const double position = static_cast<double> (onset->samplePosition);
            const double line = std::round ((position - grid.start) / grid.step);
            if (line < 0.0 || line >= reach || std::abs ((position - grid.start) / grid.step - line) > 0.2)
                continue;
            const auto k = static_cast<int> (line);
            if (k % 4 == 0)
                beats.push_back ({ line, position });
            if (k % 8 == 0)
                downbeats.push_back ({ line, position });
        }
        const auto& anchors = downbeats.size() >= 3 ? downbeats : beats;
        if (anchors.size() < 2)
            continue;

        double meanLine = 0.0, meanPosition = 0.0;
        for (const auto& a : anchors)
            meanLine += a.line, meanPosition += a.position;
        meanLine /= static_cast<double> (anchors.size());
        meanPosition /= static_cast<double> (anchors.size());
        double covariance = 0.0, variance = 0.0;
        for (const auto& a : anchors)
        {
            covariance += (a.line - meanLine) * (a.position - meanPosition);
            variance += (a.line - meanLine) * (a.line - meanLine);
        }
        if (variance <= 0.0)
            continue;
        double step = juce::jlimit (0.997 * searched.step, 1.003 * searched.step, covariance / variance);
        // Played hits scatter around their lines, and a slope fitted through them drifts with the
        // scatter, a little per step, a lot by the fourth bar: the host's tempo stands unless the
        // hits say otherwise beyond their own scatter (few hits scatter more than their spread
        // shows), and unless by the loop's end it would be a tenth of a step off.
        if (anchors.size() > 2)
        {
            double residuals = 0.0;
            for (const auto& a : anchors)
            {
                const double off = a.position - (meanPosition + step * (a.line - meanLine));
                residuals += off * off;
            }
            const auto freedom = anchors.size() - 2;
            const double slopeError = std::sqrt (residuals / static_cast<double> (freedom) / variance);
            if (std::abs (step - tempoStep) <= studentT975 (freedom) * slopeError)
                step = tempoStep;
        }
        if (std::abs (step / tempoStep - 1.0) * gridSteps < smallestDriftWorthFollowing)
            step = tempoStep;
        grid.step = step;
        grid.start = meanPosition - grid.step * meanLine;
    }
    return grid;
}

// An isolated stray hit is pulled towards its neighbours; a timing that the same place in the
// other beats shares is the groove (a laid-back backbeat) and stays, and so does one the other
// off-beat sixteenths share (a shuffle swings them all, kicks between eighth hats too, even when
// only two of them sound: two far-off hits agreeing by chance is rarer than a swung pair).
void smoothIsolatedOutliers (std::array<FilledStep, gridSteps>& steps)
{
    const auto original = steps;
    const auto sharedByTheOtherBeats = [&original] (int s)
    {
        std::vector<double> others;
        const int stride = s % 2 == 1 ? 2 : 4;
        for (int t = s % stride; t < gridSteps; t += stride)
            if (t != s && original[static_cast<size_t> (t)].filled)
                others.push_back (original[static_cast<size_t> (t)].timing);
        if (others.empty())
            return false;
        std::nth_element (others.begin(), others.begin() + static_cast<long> (others.size() / 2), others.end());
        return std::abs (others[others.size() / 2] - original[static_cast<size_t> (s)].timing) <= 0.12;
    };

    for (int s = 1; s < gridSteps - 1; ++s)
    {
        auto& slot = steps[static_cast<size_t> (s)];
        if (! slot.filled || sharedByTheOtherBeats (s))
            continue;
        const auto& before = steps[static_cast<size_t> (s - 1)];
        const auto& after = steps[static_cast<size_t> (s + 1)];
        const double m = ((before.filled ? before.timing : 0.0) + (after.filled ? after.timing : 0.0)) / 2.0;
        if (std::abs (slot.timing - m) > 0.3)
            slot.timing = 0.3 * slot.timing + 0.7 * m;
    }
}

// Tempos outside what hosts offer would make "four bars" absurdly long (or short).
double usableTempo (double bpm) { return std::isfinite (bpm) && bpm > 0.0 ? juce::jlimit (20.0, 999.0, bpm) : 120.0; }
} // namespace

void registerImportFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
   #if JUCE_WINDOWS && JUCE_USE_WINDOWS_MEDIA_FORMAT
    formats.registerFormat (new juce::WindowsMediaAudioFormat(), false);
   #endif
}

bool readerCanBeRead (const juce::AudioFormatReader& reader)
{
    // JUCE's WAV and AIFF readers copy whole frames through a 5760-byte buffer: a frame larger than
    // that reads nothing and they never finish. At most 64 channels of at most 64 bits fit.
    return reader.sampleRate > 0.0 && reader.numChannels > 0 && reader.numChannels <= 64 && reader.bitsPerSample >= 1
           && reader.bitsPerSample <= 64;
}

bool audioChunksFitTheirFile (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    char header[12] = {};
    const bool readHeader = stream.read (header, 12) == 12;
    bool fits = true;

    const juce::String outer (header, 4), form (header + 8, 4);
    const bool riff = outer == "RIFF" && form == "WAVE";
    const bool aiff = outer == "FORM" && (form == "AIFF" || form == "AIFC");
    if (readHeader && (riff || aiff) && total > 0)
    {
        // Walk the chunks: the sample data may run long (streamed recordings), metadata may not.
        juce::int64 position = start + 12;
        for (int chunks = 0; fits && chunks < 10000 && position + 8 <= total; ++chunks)
        {
            stream.setPosition (position);
            char id[4];
            if (stream.read (id, 4) != 4)
                break;
            const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (riff ? stream.readInt() : stream.readIntBigEndian()));
            const juce::String name (id, 4);
            if (name == "data" || name == "SSND")
                break;
            fits = size <= total - (position + 8);
            position += 8 + size + (size & 1);
        }
    }
    stream.setPosition (start);
    return fits;
}

bool extractGrooveFromAudio (const juce::String& path, GrooveTemplate& groove, double sampleRate, double bpm)
{
    const auto file = fileFromUserPath (path);
    if (juce::FileInputStream probe (file); probe.openedOk() && ! audioChunksFitTheirFile (probe))
    {
        logLine ("ERROR: Could not create audio reader (damaged file: a chunk is larger than the file)");
        return false;
    }

    juce::AudioFormatManager formats;
    registerImportFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || ! readerCanBeRead (*reader))
    {
        logLine ("ERROR: Could not create audio reader");
        return false;
    }

    const double fileRate = reader->sampleRate;
    const double secondsPerBeat = 60.0 / usableTempo (bpm);
    const auto fourBars = static_cast<juce::int64> (secondsPerBeat * 16.0 * fileRate);
    double stepSize = static_cast<double> (fourBars) / gridSteps;
    const auto toRead = std::min (fourBars, reader->lengthInSamples);

    if (toRead < TransientDetector::frameSize)
    {
        logLine (juce::String::formatted ("ERROR: Audio too short to analyse (%lld samples; at least %d needed)",
                                          static_cast<long long> (std::max<juce::int64> (0, toRead)), TransientDetector::frameSize));
        return false;
    }

    // Only the analysed bars are read, so a long recording is never loaded whole.
    juce::AudioBuffer<float> audio (static_cast<int> (std::min<juce::int64> (reader->numChannels, 64)), static_cast<int> (toRead));
    if (! reader->read (&audio, 0, static_cast<int> (toRead), 0, true, true))
    {
        logLine ("ERROR: Could not read audio data");
        return false;
    }

    logLine (juce::String::formatted ("Analysing %lld samples at %.0f Hz (host %.0f Hz, %.1f BPM)",
                                      static_cast<long long> (toRead), fileRate, sampleRate, bpm));

    auto onsets = TransientDetector (0.85f, 10.0f).detectOnsets (audio, fileRate);
    // A bass line's notes are no drum hits.
    const TonalOnsets tones (audio, fileRate);
    onsets.erase (std::remove_if (onsets.begin(), onsets.end(), [&tones] (const Onset& o) { return tones.startsOnlyATone (o.samplePosition); }),
                  onsets.end());
    if (onsets.empty())
    {
        logLine ("ERROR: No transients detected - audio may be too quiet or lack rhythmic content");
        return false;
    }

    const auto grid = fitGrid (onsets, stepSize);
    const double gridStart = grid.start;
    stepSize = grid.step;

    std::array<FilledStep, gridSteps> steps {};
    std::vector<bool> taken (onsets.size(), false);
    for (const auto& pass : assignmentPasses())
    {
        const double window = pass.window * stepSize;
        for (const int step : pass.steps)
        {
            if (steps[static_cast<size_t> (step)].filled)
                continue;

            const double expected = gridStart + step * stepSize;
            int best = -1;
            double bestScore = 0.0;
            for (size_t k = 0; k < onsets.size(); ++k)
            {
                const auto& onset = onsets[k];
                const double distance = std::abs (static_cast<double> (onset.samplePosition) - expected);
                // An onset nearer another step's line belongs there: here its timing would be
                // clamped to half a step and the hit moved.
                if (taken[k] || distance > window || distance > 0.5 * stepSize || onset.confidence < pass.minimumConfidence)
                    continue;
                const double score = (1.0 - distance / window) * onset.confidence * onset.velocity * positionWeights[step % 16];
                if (best < 0 || score > bestScore)
                {
                    best = static_cast<int> (k);
                    bestScore = score;
                }
            }
            if (best < 0)
                continue;

            const auto& chosen = onsets[static_cast<size_t> (best)];
            taken[static_cast<size_t> (best)] = true;
            auto& slot = steps[static_cast<size_t> (step)];
            slot.filled = true;
            slot.timing = juce::jlimit (-0.5, 0.5, (static_cast<double> (chosen.samplePosition) - expected) / stepSize);
            slot.velocity = chosen.velocity;
        }
    }

    smoothIsolatedOutliers (steps);

    groove.setNumSteps (16);
    groove.setNumBars (4);
    groove.setActiveStepCount (gridSteps);
    for (int step = 0; step < gridSteps; ++step)
    {
        const auto& slot = steps[static_cast<size_t> (step)];
        groove.setStepTimingResizing (step, static_cast<float> (juce::jlimit (-0.49, 0.49, slot.timing)));
        groove.setStepVelocityResizing (step, slot.velocity);
    }
    return true;
}
} // namespace Pulsekin
