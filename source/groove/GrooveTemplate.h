#pragma once

#include "groove/AudioThreadLock.h"
#include "groove/BlockSubdivision.h"
#include "groove/GrooveFeel.h"
#include "groove/GroupedBlock.h"
#include "groove/HighResEvent.h"
#include "groove/NoteOffCarry.h"
#include "groove/TimingDivision.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

struct PlaybackScratch;

// The groove record: a grid of steps (velocity, timing offset, duration) with its dimensions, feel
// settings, baselines, velocity pattern id, grouped blocks and raw extracted events.
// Every operation holds the record's own recursive lock for its whole run.
class GrooveTemplate
{
public:
    static constexpr int maxStepsPerBar = 256;
    static constexpr int maxBars = 8;
    static constexpr int maxTotalSteps = maxStepsPerBar * maxBars;

    GrooveTemplate();
    GrooveTemplate (const GrooveTemplate&) = delete;
    GrooveTemplate& operator= (const GrooveTemplate& other);
    // Assignment that also takes the timing division and extraction sample rate, for a stored copy
    // that must stand for the whole groove (assignment keeps the destination's own).
    void assignWhole (const GrooveTemplate& other);

    std::unique_ptr<GrooveTemplate> clone() const;

    void initDefaultPattern();
    void resetForImport();

    // Identity
    void setName (const juce::String& newName);
    juce::String getName() const;
    void setCategory (const juce::String& newCategory);
    juce::String getCategory() const;
    void setDescription (const juce::String& newDescription);
    juce::String getDescription() const;

    // Steps (global step indices; out-of-range indices are ignored / answered with defaults)
    void setStepVelocity (int index, float velocity);
    void setStepVelocityResizing (int index, float velocity);
    float getStepVelocity (int index) const;
    void setStepTiming (int index, float timing);
    void setStepTimingResizing (int index, float timing);
    float getStepTiming (int index) const;
    void setStepDuration (int index, float duration);
    float getStepDuration (int index) const;
    void setStep (int index, float velocity, float timing);
    void setUnmodulatedTiming (int index, float timing);
    void setUnmodulatedVelocity (int index, float velocity);
    float getUnmodulatedVelocity (int index) const;
    void setStepTimingFromSamples (int index, double offsetSamples, double sampleRate, double bpm);

    std::vector<float> getStepVelocities() const;
    std::vector<float> getStepTimings() const;
    std::vector<float> getStepDurations() const;
    std::vector<float> getUnmodulatedTimings() const;
    std::vector<float> getUnmodulatedVelocities() const;
    bool getHasUnmodulatedTimings() const;

    // Dimensions
    void expandStepArrays (int stepsPerBar);
    void setNumSteps (int stepsPerBar);
    int getNumSteps() const;
    void setNumBars (int bars);
    int getNumBars() const;
    int getTotalSteps() const;
    void setTimingDivision (Pulsekin::TimingDivision division);
    void setTimingDivision (int divisionId);
    Pulsekin::TimingDivision getTimingDivision() const;
    void setActiveStepCount (int count);
    int getActiveStepCount() const;

    // Feel settings (recorded only; applying them is the modulation below)
    void setSwingAmount (float amount);
    float getSwingAmount() const;
    void setVelocityDepth (float depth);
    float getVelocityDepth() const;
    void setBeatMagnetism (float magnetism);
    float getBeatMagnetism() const;

    // Validity
    bool isValid() const;
    void invalidate();
    void markValid();
    bool isPatternValid() const;
    bool hasVelocityPattern() const;
    bool hasValidUnmodulatedVelocities() const;

    // Grouped blocks
    void addGroupedBlock (const GroupedBlock& block);
    void updateGroupedBlock (int id, int subdivisions, float tension, float rotation);
    void updateGroupedBlock (int id, int subdivisions, float tension, float rotation,
                             float gate, float fade, int envelopeType);
    void setGroupedBlockVelocity (int id, float velocity);
    void removeGroupedBlock (int id);
    void clearGroupedBlocks();
    std::vector<GroupedBlock> getGroupedBlocks() const; // a copy, safe to keep

    // Raw events from MIDI extraction
    // Fills the groove from the busiest track of a MIDI file measured in samples, keeping every note
    // of the first four bars as a high-resolution event. False, with one diagnostic line, on failure.
    bool loadFromMidiFile (const juce::String& path, double sampleRate, double bpm);
    bool loadFromMidi (const juce::MidiFile& midiFile, double sampleRate, double bpm, const juce::String& sourceName);
    void setHighResEvents (std::vector<HighResEvent> events, double sampleRate);
    std::vector<HighResEvent> getHighResEvents() const;
    double getExtractionSampleRate() const;

    // Timing modulation and velocity depth, always recomputed from the stored baselines
    void applyTimingModulation (float swing, float magnetism);
    void applyTimingModulationFromUnmodulated (float swing, float magnetism);
    void applyDepthScaling (float depth);
    void saveUnmodulatedTimings();
    void saveCurrentVelocitiesAsBaseline();
    // The feel knobs a user's groove was saved with, and the groove underneath them, so a load
    // shows the knobs as saved and they apply to that groove (absent in older and factory files).
    struct SavedFeel
    {
        bool present = false;
        float swing = 0.0f;
        float velocityDepth = 1.0f;
        float magnetism = 0.0f;
        std::vector<float> baseTimings, baseVelocities;
    };
    void setSavedFeel (SavedFeel feel);
    SavedFeel getSavedFeel() const;

    // The feel this record's steps were baked with when it was published to play.
    void setPlayedFeel (const GrooveFeel& feel);
    GrooveFeel getPlayedFeel() const;

    // Audio thread, lock held: how to play this record under feel controls that have moved since
    // it was baked (host automation not yet seen by the message thread). Allocation-free.
    struct LiveFeel
    {
        bool retime = false;   // timings re-worked from their baselines
        bool respread = false; // velocities re-worked from their baselines
        GrooveFeel feel;
        Pulsekin::VelocitySpread spread;
    };
    LiveFeel liveFeelLocked (const GrooveFeel& wanted) const noexcept;
    float feltStepTimingLocked (int index, const LiveFeel& live) const noexcept;
    float feltStepVelocityLocked (int index, const LiveFeel& live) const noexcept;

    void setVelocityPatternID (const juce::String& id);
    juce::String getVelocityPatternID() const;
    void clearVelocityPattern();

    // MIDI export on a 32767-PPQN grid
    std::unique_ptr<juce::MidiMessageSequence> createMidiSequence (int bars, int stepsPerBar) const;

    // Audio thread: writes one processing block's notes into the buffer, replacing its contents.
    // Returns false, leaving the buffer untouched, when the groove's dimensions are unplayable.
    // activeSteps <= 0 plays the groove's own active step count. Allocation-free while the
    // scratch storage is prepared and the buffer has capacity.
    // Notes never overlap: each ends, at the latest, on the sample where the next begins.
    // `notesFromSixteenths`, when given, is where this block's notes begin if that differs a little
    // from the block's position (a host position after a tempo change inside the last block).
    bool generateBlockMidi (juce::MidiBuffer& midi,
                            int numSamples,
                            double tempo,
                            double sampleRate,
                            double positionSixteenths,
                            int activeSteps,
                            PlaybackScratch& scratch) const;
    // The same, for a caller that already holds getLock() for the whole block.
    // `liveFeel`, when given, is the feel to play with (see liveFeelLocked).
    bool generateBlockMidiLocked (juce::MidiBuffer& midi, int numSamples, double tempo, double sampleRate,
                                  double positionSixteenths, int activeSteps, PlaybackScratch& scratch,
                                  std::optional<double> notesFromSixteenths = std::nullopt,
                                  const GrooveFeel* liveFeel = nullptr) const;

    GrooveLock& getLock() const noexcept { return lock; }

private:
    template <typename Source>
    void copyFieldsFrom (Source&& other);
    void applyTimingModulationLocked (float swing, float magnetism);
    void gatherBlockNotes (int numSamples, double tempo, double sampleRate, double positionSixteenths, int activeSteps,
                           PlaybackScratch& scratch, double notesFromSixteenths, const LiveFeel& live) const;
    bool timingBaselineUsable() const;
    bool velocityBaselineUsable() const;
    bool velocityPatternActiveLocked() const noexcept;
    int totalSteps() const noexcept { return numSteps * numBars; }

    std::vector<float> stepVelocities;
    std::vector<float> stepTimings;
    mutable GrooveLock lock;
    juce::String name;
    juce::String category { "Basic Patterns" };
    juce::String description;
    int numSteps = 16;
    int numBars = 4;
    int activeStepCount = 64;
    std::vector<float> stepDurations;
    std::vector<float> unmodulatedTimings;
    std::vector<float> unmodulatedVelocities;
    bool hasUnmodulatedTimings = false;
    std::vector<HighResEvent> highResEvents;
    double extractionSampleRate = 0.0;
    float swingAmount = 0.0f;
    float velocityDepth = 0.8f;
    float beatMagnetism = 0.0f;
    juce::String velocityPatternID;
    std::vector<GroupedBlock> groupedBlocks;
    bool patternValid = true;
    SavedFeel savedFeel;
    GrooveFeel playedFeel;
    Pulsekin::TimingDivision timingDivision = Pulsekin::TimingDivision::Sixteenths;
};

// Storage the audio thread renders with, sized once on the message thread so playback never allocates.
struct PlaybackScratch
{
    // A note of one processing block, gathered before any is written so the notes can be ordered
    // and each can end where the next begins.
    struct BlockNote
    {
        int onSample = 0;
        std::int64_t offSample = 0;
        float velocity = 0.0f;
    };
    static constexpr size_t maxNotesPerBlock = 16384;

    std::vector<BlockSubdivisionEvent> subdivisionEvents;
    std::vector<double> sortedPositions;
    std::vector<BlockNote> notes;
    NoteOffCarry noteOffs;

    // Where the next note can start at the earliest (timeline sixteenths), as the last block's
    // gathering found it: the steps of a groove without grouped blocks never start more than a step
    // from their line. A block that ends before it can play nothing new. Not valid after a block
    // that could not tell (grouped blocks, a block as long as the loop).
    bool quietUntilKnown = false;
    double quietUntil = 0.0;

    void prepare()
    {
        noteOffs.prepare();
        subdivisionEvents.reserve (maxRealtimeSubdivisions);
        sortedPositions.reserve (maxRealtimeSubdivisions);
        notes.reserve (maxNotesPerBlock);
    }
};
