/*
 * Implements the groove record: parallel per-step vectors of velocity, timing and duration sized
 * to steps per bar times bars, their unmodulated baselines, feel settings, grouped blocks and
 * extracted events, all read and written under the record's recursive lock. Most setters clamp
 * into fixed ranges, drop NaN and ignore out-of-range indices, and getters answer such indices
 * with fixed defaults. Dimension changes go through expandStepArrays, which resizes every step
 * vector, keeps existing values and resets the active step count. Copying builds a snapshot first
 * so only one record's lock is held at a time.
 */
#include "groove/GrooveTemplate.h"
#include "groove/ExactComparison.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lock = GrooveLock::ScopedLockType;

bool inRange (const std::vector<float>& values, int index) noexcept
{
    // The negative check comes before the size_t cast, so -1 cannot wrap to a huge index that
    // passes.
    return index >= 0 && static_cast<size_t> (index) < values.size();
}

// NaN is never stored; infinities clamp to the nearer bound like any other out-of-range value.
bool storeClamped (std::vector<float>& values, int index, float value, float low, float high)
{
    if (! inRange (values, index) || std::isnan (value))
        return false;
    // With timing bounds -0.45..0.45, a value of 0.6 stores 0.45 and the call still returns true.
    values[static_cast<size_t> (index)] = std::clamp (value, low, high);
    return true;
}

void resizeTo (std::vector<float>& values, int size, float fill)
{
    // A negative size is treated as 0; growing fills new entries with fill, while shrinking drops
    // the tail.
    values.resize (static_cast<size_t> (std::max (0, size)), fill);
}
} // namespace

GrooveTemplate::GrooveTemplate()
{
    // All step vectors start at 64 entries, matching the header's defaults of 16 steps times 4
    // bars.
    stepVelocities.assign (64, 0.8f);
    stepTimings.assign (64, 0.0f);
    stepDurations.assign (64, 0.5f);
    unmodulatedTimings.assign (64, 0.0f);
    unmodulatedVelocities.assign (64, 0.8f);
    activeStepCount = 64;
    patternValid = true;
    saveUnmodulatedTimings();
}

// Never holds two groove locks at once: the two live buffers are copied into each other in both
// directions, and nested locking in alternating order is a deadlock waiting for a second writer.
GrooveTemplate& GrooveTemplate::operator= (const GrooveTemplate& other)
{
    if (this == &other)
        return *this;

    // The snapshot is default-constructed, with 64-entry vectors, and then overwritten by
    // copyFieldsFrom under the source lock.
    GrooveTemplate snapshot;
    {
        const Lock sourceLock (other.lock);
        snapshot.copyFieldsFrom (other);
    }
    const Lock destinationLock (lock);
    // std::move makes Source an rvalue reference, so vector fields are moved out of the snapshot
    // rather than copied again.
    copyFieldsFrom (std::move (snapshot));
    return *this;
}

template <typename Source>
void GrooveTemplate::copyFieldsFrom (Source&& other)
{
    // Moves from a snapshot, copies from a live groove. timingDivision and extractionSampleRate
    // deliberately keep this record's values.
    stepVelocities = std::forward<Source> (other).stepVelocities;
    stepTimings = std::forward<Source> (other).stepTimings;
    // Reading other's plain fields after std::forward is sound: forward alone moves nothing, and
    // only the assignment of that one vector member moves it.
    name = other.name;
    category = other.category;
    description = other.description;
    numSteps = other.numSteps;
    numBars = other.numBars;
    activeStepCount = other.activeStepCount;
    stepDurations = std::forward<Source> (other).stepDurations;
    unmodulatedTimings = std::forward<Source> (other).unmodulatedTimings;
    unmodulatedVelocities = std::forward<Source> (other).unmodulatedVelocities;
    hasUnmodulatedTimings = other.hasUnmodulatedTimings;
    highResEvents = std::forward<Source> (other).highResEvents;
    swingAmount = other.swingAmount;
    velocityDepth = other.velocityDepth;
    beatMagnetism = other.beatMagnetism;
    velocityPatternID = other.velocityPatternID;
    groupedBlocks = std::forward<Source> (other).groupedBlocks;
    patternValid = other.patternValid;
    savedFeel = std::forward<Source> (other).savedFeel;
    playedFeel = other.playedFeel;
}

void GrooveTemplate::setSavedFeel (SavedFeel feel)
{
    const Lock l (lock);
    savedFeel = std::move (feel);
}

GrooveTemplate::SavedFeel GrooveTemplate::getSavedFeel() const
{
    const Lock l (lock);
    return savedFeel;
}

void GrooveTemplate::assignWhole (const GrooveTemplate& other)
{
    if (this == &other)
        return;

    *this = other;
    // operator= leaves timingDivision and extractionSampleRate untouched, so they are read under
    // the source lock and written afterwards under this lock alone.
    Pulsekin::TimingDivision division;
    double rate;
    {
        const Lock sourceLock (other.lock);
        division = other.timingDivision;
        rate = other.extractionSampleRate;
    }
    const Lock destinationLock (lock);
    timingDivision = division;
    extractionSampleRate = rate;
}

std::unique_ptr<GrooveTemplate> GrooveTemplate::clone() const
{
    // Fields are copied under the source lock only. activeStepCount, unmodulatedVelocities,
    // beatMagnetism, savedFeel, playedFeel, timingDivision and extractionSampleRate are not copied
    // and keep a new record's defaults, so activeStepCount stays 64 whatever the copied
    // dimensions.
    auto copy = std::make_unique<GrooveTemplate>();
    const Lock sourceLock (lock);

    copy->name = name;
    copy->category = category;
    copy->description = description;
    copy->patternValid = patternValid;
    copy->numSteps = numSteps;
    copy->numBars = numBars;
    copy->unmodulatedTimings = unmodulatedTimings;
    copy->hasUnmodulatedTimings = hasUnmodulatedTimings;
    copy->swingAmount = swingAmount;
    copy->velocityDepth = velocityDepth;
    copy->velocityPatternID = velocityPatternID;
    copy->stepVelocities = stepVelocities;
    copy->stepTimings = stepTimings;
    copy->stepDurations = stepDurations;
    copy->groupedBlocks = groupedBlocks;
    copy->highResEvents = highResEvents;
    return copy;
}

void GrooveTemplate::initDefaultPattern()
{
    const Lock l (lock);
    // Clears the saved feel and refills every step at the current dimensions with velocity 0.8,
    // timing 0 and duration 0.5; the timing baseline becomes a copy of those zeros, and the
    // velocity baseline is left as it was.
    savedFeel = {};
    const int total = totalSteps();
    stepVelocities.assign (static_cast<size_t> (total), 0.8f);
    stepTimings.assign (static_cast<size_t> (total), 0.0f);
    stepDurations.assign (static_cast<size_t> (total), 0.5f);
    unmodulatedTimings = stepTimings;
    hasUnmodulatedTimings = true;
    activeStepCount = total;
    patternValid = true;
}

void GrooveTemplate::resetForImport()
{
    const Lock l (lock);
    const int total = totalSteps();
    // Unlike initDefaultPattern, existing step values are kept and only new entries get fills
    // (velocity 0 here); both baselines are emptied and the pattern is marked not valid.
    resizeTo (stepVelocities, total, 0.0f);
    resizeTo (stepTimings, total, 0.0f);
    resizeTo (stepDurations, total, 0.5f);
    unmodulatedTimings.clear();
    unmodulatedVelocities.clear();
    activeStepCount = total;
    patternValid = false;
}

//==============================================================================
void GrooveTemplate::setName (const juce::String& newName)
{
    const Lock l (lock);
    name = newName.isEmpty() ? juce::String ("Untitled") : newName;
}

juce::String GrooveTemplate::getName() const
{
    const Lock l (lock);
    return name;
}

void GrooveTemplate::setCategory (const juce::String& newCategory)
{
    const Lock l (lock);
    category = newCategory.isEmpty() ? juce::String ("User Creations") : newCategory;
}

juce::String GrooveTemplate::getCategory() const
{
    const Lock l (lock);
    // The getter repeats the empty check, so the answer is never empty whatever was copied in.
    return category.isEmpty() ? juce::String ("User Creations") : category;
}

void GrooveTemplate::setDescription (const juce::String& newDescription)
{
    const Lock l (lock);
    description = newDescription;
}

juce::String GrooveTemplate::getDescription() const
{
    const Lock l (lock);
    return description;
}

//==============================================================================
void GrooveTemplate::setStepVelocity (int index, float velocity)
{
    const Lock l (lock);
    storeClamped (stepVelocities, index, velocity, 0.0f, 1.0f);
}

void GrooveTemplate::setStepVelocityResizing (int index, float velocity)
{
    const Lock l (lock);
    // The vector is first brought to steps times bars, with new entries at 0.8, so any index valid
    // for the current dimensions can be written even when the vector's size has drifted from them.
    if (static_cast<int> (stepVelocities.size()) != totalSteps())
        resizeTo (stepVelocities, totalSteps(), 0.8f);
    storeClamped (stepVelocities, index, velocity, 0.0f, 1.0f);
}

float GrooveTemplate::getStepVelocity (int index) const
{
    const Lock l (lock);
    // Out-of-range indices answer 0.8, the same value used to fill new entries.
    return inRange (stepVelocities, index) ? stepVelocities[static_cast<size_t> (index)] : 0.8f;
}

void GrooveTemplate::setStepTiming (int index, float timing)
{
    const Lock l (lock);
    storeClamped (stepTimings, index, timing, -0.45f, 0.45f);
}

void GrooveTemplate::setStepTimingResizing (int index, float timing)
{
    const Lock l (lock);
    if (static_cast<int> (stepTimings.size()) != totalSteps())
        resizeTo (stepTimings, totalSteps(), 0.0f);
    // This setter clamps timing to ±0.49 of a step, wider than setStepTiming's ±0.45.
    storeClamped (stepTimings, index, timing, -0.49f, 0.49f);
}

float GrooveTemplate::getStepTiming (int index) const
{
    const Lock l (lock);
    return inRange (stepTimings, index) ? stepTimings[static_cast<size_t> (index)] : 0.0f;
}

void GrooveTemplate::setStepDuration (int index, float duration)
{
    const Lock l (lock);
    storeClamped (stepDurations, index, duration, 0.1f, 1.0f);
}

float GrooveTemplate::getStepDuration (int index) const
{
    const Lock l (lock);
    return inRange (stepDurations, index) ? stepDurations[static_cast<size_t> (index)] : 0.5f;
}

void GrooveTemplate::setStep (int index, float velocity, float timing)
{
    const Lock l (lock);
    // Non-finite input drops the whole call; velocity is stored without clamping, unlike
    // setStepVelocity.
    if (! std::isfinite (velocity) || ! std::isfinite (timing))
        return;
    // Playback looks for a step no further than one step from its grid line.
    timing = std::clamp (timing, -1.0f, 1.0f);

    // Timing is written only when the velocity index is also in range.
    if (inRange (stepVelocities, index))
    {
        stepVelocities[static_cast<size_t> (index)] = velocity;
        if (inRange (stepTimings, index))
            stepTimings[static_cast<size_t> (index)] = timing;
    }

    if (inRange (unmodulatedTimings, index))
    {
        // On odd steps within a bar (counting from 0), with swing nonzero, the baseline stores the
        // timing minus a quarter of the swing amount. With swing 0.4, timing 0.2 and step 17 of
        // 16-step bars (step 1 of its bar), the baseline gets 0.2 - 0.1 = 0.1.
        const bool swungStep = ! Pulsekin::exactlyEqual (swingAmount, 0.0f) && numSteps > 0 && (index % numSteps) % 2 == 1;
        unmodulatedTimings[static_cast<size_t> (index)] = swungStep ? timing - swingAmount * 0.25f : timing;
    }
}

void GrooveTemplate::setUnmodulatedTiming (int index, float timing)
{
    const Lock l (lock);
    // The baseline is first brought to the step vector's size, filling with 0, and that resize
    // also marks the timing baseline as present.
    if (unmodulatedTimings.size() != stepTimings.size())
    {
        unmodulatedTimings.resize (stepTimings.size(), 0.0f);
        hasUnmodulatedTimings = true;
    }
    storeClamped (unmodulatedTimings, index, timing, -0.49f, 0.49f);
}

void GrooveTemplate::setUnmodulatedVelocity (int index, float velocity)
{
    const Lock l (lock);
    if (unmodulatedVelocities.size() != stepVelocities.size())
        unmodulatedVelocities.resize (stepVelocities.size(), 0.8f);
    storeClamped (unmodulatedVelocities, index, velocity, 0.0f, 1.0f);
}

float GrooveTemplate::getUnmodulatedVelocity (int index) const
{
    const Lock l (lock);
    // Falls back to the live step velocity, then to 0.5 when the index is outside both vectors.
    if (inRange (unmodulatedVelocities, index))
        return unmodulatedVelocities[static_cast<size_t> (index)];
    if (inRange (stepVelocities, index))
        return stepVelocities[static_cast<size_t> (index)];
    return 0.5f;
}

void GrooveTemplate::setStepTimingFromSamples (int index, double offsetSamples, double sampleRate, double bpm)
{
    // Offsets are measured in sixteenth notes: at 48000 Hz and 120 bpm a sixteenth is
    // 48000*60/120*0.25 = 6000 samples, so an offset of 600 samples gives 0.1.
    const double samplesPerSixteenth = sampleRate * 60.0 / bpm * 0.25;
    const double fraction = offsetSamples / samplesPerSixteenth;
    // A zero bpm or rate makes the fraction infinite or NaN, which drops the call. The result is
    // clamped to ±1 and written to both the live timing and its baseline.
    if (! std::isfinite (fraction))
        return;

    const auto value = static_cast<float> (std::clamp (fraction, -1.0, 1.0));
    // The lock is taken only after the arithmetic, which touches no record state.
    const Lock l (lock);
    if (inRange (stepTimings, index))
        stepTimings[static_cast<size_t> (index)] = value;
    if (inRange (unmodulatedTimings, index))
        unmodulatedTimings[static_cast<size_t> (index)] = value;
}

std::vector<float> GrooveTemplate::getStepVelocities() const { const Lock l (lock); return stepVelocities; }
std::vector<float> GrooveTemplate::getStepTimings() const { const Lock l (lock); return stepTimings; }
std::vector<float> GrooveTemplate::getStepDurations() const { const Lock l (lock); return stepDurations; }
std::vector<float> GrooveTemplate::getUnmodulatedTimings() const { const Lock l (lock); return unmodulatedTimings; }
std::vector<float> GrooveTemplate::getUnmodulatedVelocities() const { const Lock l (lock); return unmodulatedVelocities; }
bool GrooveTemplate::getHasUnmodulatedTimings() const { const Lock l (lock); return hasUnmodulatedTimings; }

//==============================================================================
void GrooveTemplate::expandStepArrays (int stepsPerBar)
{
    const Lock l (lock);
    // numSteps is clamped to 1..256 before it sizes the vectors; setNumBars clamps bars likewise.
    numSteps = std::clamp (stepsPerBar, 1, maxStepsPerBar);
    const int total = totalSteps();

    resizeTo (stepVelocities, total, 0.8f);
    resizeTo (stepTimings, total, 0.0f);
    resizeTo (stepDurations, total, 0.5f);

    // Both baselines are resized together, decided by the timing baseline's length alone.
    if (static_cast<int> (unmodulatedTimings.size()) != total)
    {
        resizeTo (unmodulatedTimings, total, 0.0f);
        resizeTo (unmodulatedVelocities, total, 0.8f);
    }

    // Every resize resets the active count to the full length and marks the pattern valid.
    activeStepCount = total;
    patternValid = true;
}

void GrooveTemplate::setNumSteps (int stepsPerBar)
{
    const Lock l (lock);
    const int clamped = std::clamp (stepsPerBar, 1, maxStepsPerBar);
    // Only a real change reshapes the arrays, so repeating the same count keeps activeStepCount.
    if (clamped != numSteps)
        expandStepArrays (clamped);
}

int GrooveTemplate::getNumSteps() const { const Lock l (lock); return numSteps; }

void GrooveTemplate::setNumBars (int bars)
{
    const Lock l (lock);
    const int clamped = std::clamp (bars, 1, maxBars);
    if (clamped == numBars)
        return;

    numBars = clamped;
    expandStepArrays (numSteps);
    saveUnmodulatedTimings();
    // This comes after expandStepArrays marked the pattern valid, so a bar change leaves it marked
    // not valid, with the timing baseline saved afresh at the new length.
    patternValid = false;
}

int GrooveTemplate::getNumBars() const { const Lock l (lock); return numBars; }
int GrooveTemplate::getTotalSteps() const { const Lock l (lock); return totalSteps(); }

void GrooveTemplate::setTimingDivision (Pulsekin::TimingDivision division)
{
    const Lock l (lock);
    timingDivision = division;
    // The division is recorded either way; the arrays are reshaped only when its steps per bar
    // differ from the current ones.
    const int stepsPerBar = Pulsekin::stepsPerBarFor (division);
    if (stepsPerBar != numSteps)
        expandStepArrays (stepsPerBar);
}

void GrooveTemplate::setTimingDivision (int divisionId)
{
    // The integer is cast to the enum as it stands.
    setTimingDivision (static_cast<Pulsekin::TimingDivision> (divisionId));
}

Pulsekin::TimingDivision GrooveTemplate::getTimingDivision() const { const Lock l (lock); return timingDivision; }

void GrooveTemplate::setActiveStepCount (int count)
{
    const Lock l (lock);
    // Zero or negative counts become 1; larger ones are capped at steps times bars.
    activeStepCount = count <= 0 ? 1 : std::min (count, totalSteps());
}

int GrooveTemplate::getActiveStepCount() const { const Lock l (lock); return activeStepCount; }

//==============================================================================
void GrooveTemplate::setSwingAmount (float amount)
{
    const Lock l (lock);
    // NaN keeps the old swing, and infinities clamp to 0 or 1.
    if (! std::isnan (amount))
        swingAmount = std::clamp (amount, 0.0f, 1.0f);
}

float GrooveTemplate::getSwingAmount() const { const Lock l (lock); return swingAmount; }

void GrooveTemplate::setVelocityDepth (float depth)
{
    const Lock l (lock);
    // Depth, like magnetism below, takes any finite value unclamped.
    if (std::isfinite (depth))
        velocityDepth = depth;
}

float GrooveTemplate::getVelocityDepth() const { const Lock l (lock); return velocityDepth; }

void GrooveTemplate::setBeatMagnetism (float magnetism)
{
    const Lock l (lock);
    if (std::isfinite (magnetism))
        beatMagnetism = magnetism;
}

float GrooveTemplate::getBeatMagnetism() const { const Lock l (lock); return beatMagnetism; }

//==============================================================================
bool GrooveTemplate::isValid() const
{
    const Lock l (lock);
    // Needs positive dimensions and velocity and timing vectors at least steps times bars long;
    // durations, baselines and patternValid are not checked here.
    if (numSteps <= 0 || numBars <= 0)
        return false;
    const auto total = static_cast<size_t> (totalSteps());
    return stepVelocities.size() >= total && stepTimings.size() >= total;
}

void GrooveTemplate::invalidate() { const Lock l (lock); patternValid = false; }
void GrooveTemplate::markValid() { const Lock l (lock); patternValid = true; }
bool GrooveTemplate::isPatternValid() const { const Lock l (lock); return patternValid; }

bool GrooveTemplate::hasVelocityPattern() const
{
    const Lock l (lock);
    return velocityPatternActiveLocked();
}

bool GrooveTemplate::velocityPatternActiveLocked() const noexcept
{
    // The pattern counts as active unless its id is empty or the literal "None".
    return velocityPatternID.isNotEmpty() && velocityPatternID != "None";
}

bool GrooveTemplate::hasValidUnmodulatedVelocities() const
{
    const Lock l (lock);
    return velocityBaselineUsable();
}

//==============================================================================
void GrooveTemplate::addGroupedBlock (const GroupedBlock& block)
{
    const Lock l (lock);
    const bool overlaps = std::any_of (groupedBlocks.begin(), groupedBlocks.end(), [&block] (const GroupedBlock& existing)
    {
        // Ranges are inclusive: blocks 0-3 and 3-5 share step 3, so the new one is dropped without
        // notice, while 0-3 and 4-7 both stay. Ids are not checked for duplicates.
        return std::min (existing.endStep, block.endStep) >= std::max (existing.startStep, block.startStep);
    });

    if (! overlaps)
        groupedBlocks.push_back (block);
}

void GrooveTemplate::updateGroupedBlock (int id, int subdivisions, float tension, float rotation)
{
    const Lock l (lock);
    const auto found = std::find_if (groupedBlocks.begin(), groupedBlocks.end(),
                                     [id] (const GroupedBlock& b) { return b.id == id; });
    if (found == groupedBlocks.end())
        return;

    // subdivisions is stored as given, while a non-finite tension or rotation keeps the old value.
    found->subdivisions = subdivisions;
    if (std::isfinite (tension))
        found->tension = tension;
    if (std::isfinite (rotation))
        found->rotation = rotation;
}

void GrooveTemplate::updateGroupedBlock (int id, int subdivisions, float tension, float rotation,
                                         float gate, float fade, int envelopeType)
{
    const Lock l (lock);
    const auto found = std::find_if (groupedBlocks.begin(), groupedBlocks.end(),
                                     [id] (const GroupedBlock& b) { return b.id == id; });
    if (found == groupedBlocks.end())
        return;

    // The block is found first so a missing id does nothing. The four-value overload re-enters the
    // recursive lock, and found stays valid because that call does not change the vector.
    updateGroupedBlock (id, subdivisions, tension, rotation);
    if (std::isfinite (gate))
        found->gate = gate;
    if (std::isfinite (fade))
        found->fade = fade;
    found->envelopeType = envelopeType;
}

void GrooveTemplate::setGroupedBlockVelocity (int id, float velocity)
{
    const Lock l (lock);
    for (auto& block : groupedBlocks)
        if (block.id == id && std::isfinite (velocity))
            block.velocity = juce::jlimit (0.0f, 1.0f, velocity);
}

void GrooveTemplate::removeGroupedBlock (int id)
{
    const Lock l (lock);
    // Erase-remove drops every block carrying the id, not only the first.
    groupedBlocks.erase (std::remove_if (groupedBlocks.begin(), groupedBlocks.end(),
                                         [id] (const GroupedBlock& b) { return b.id == id; }),
                         groupedBlocks.end());
}

void GrooveTemplate::clearGroupedBlocks()
{
    const Lock l (lock);
    groupedBlocks.clear();
}

std::vector<GroupedBlock> GrooveTemplate::getGroupedBlocks() const
{
    const Lock l (lock);
    return groupedBlocks;
}

//==============================================================================
void GrooveTemplate::setHighResEvents (std::vector<HighResEvent> events, double sampleRate)
{
    const Lock l (lock);
    // The rate is kept with the events; operator= keeps the destination's own rate, while
    // assignWhole copies it.
    highResEvents = std::move (events);
    extractionSampleRate = sampleRate;
}

std::vector<HighResEvent> GrooveTemplate::getHighResEvents() const { const Lock l (lock); return highResEvents; }
double GrooveTemplate::getExtractionSampleRate() const { const Lock l (lock); return extractionSampleRate; }
