#pragma once

#include "engine/BlockManager.h"
#include "engine/BlockMessages.h"
#include "engine/GrooveSnapshot.h"
#include "engine/GrooveTemplateManager.h"
#include "groove/AudioThreadLock.h"
#include "groove/GrooveQuantize.h"
#include "groove/IncomingMidiGroover.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The editing engine over the live groove. Every edit: take the editor lock, change the staging
// buffer, publish it, notify the owner. Message thread only, except generateMidiGrooveFromProcessor,
// which is the audio thread's single entry point and takes no engine lock.
class LiveGrooveEditor
{
public:
    LiveGrooveEditor();
    ~LiveGrooveEditor();

    LiveGrooveEditor (const LiveGrooveEditor&) = delete;
    LiveGrooveEditor& operator= (const LiveGrooveEditor&) = delete;

    std::function<void (int)> onStepChanged;
    std::function<void()> onGrooveModified;
    std::function<void()> onEditHistoryChanged;
    std::function<std::unique_ptr<GrooveTemplate> (const juce::String&)> templateProvider;

    //==============================================================================
    // Audio thread
    // `notesFromSixteenths`: where this block's notes begin, when the host's position after a tempo
    // change differs a little from where the last block ended. `liveFeel`: the feel controls as the
    // host has them in this block, when it may have moved them since the groove was published.
    void generateMidiGrooveFromProcessor (juce::MidiBuffer& midi, int numSamples, double tempo,
                                          double sampleRate, double positionSixteenths,
                                          std::optional<double> notesFromSixteenths = std::nullopt,
                                          const GrooveFeel* liveFeel = nullptr);
    // Transport stopped: every note still sounding gets its note-off at the start of the buffer.
    void releaseSoundingNotes (juce::MidiBuffer& midi) noexcept;
    // The incoming MIDI of one block, moved toward the live groove as `pulsekin-groove apply`
    // moves notes (the groove repeating over its active steps, as it plays).
    void grooveIncomingMidi (juce::MidiBuffer& midi, const IncomingMidiGroover::Block& block,
                             IncomingMidiGroover& groover, const Pulsekin::GrooveAmounts& amounts,
                             const GrooveFeel* liveFeel = nullptr) noexcept;

    //==============================================================================
    // Plain getters: read the active buffer without the editor lock
    float getStepVelocity (int step) const;
    float getStepTiming (int step) const;
    int getStepsPerBar() const;
    int getNumBars() const;
    float getSwingAmount() const noexcept { return swingAmount; }
    float getVelocityDepth() const noexcept { return velocityDepth; }
    float getBeatMagnetism() const noexcept { return beatMagnetism; }
    GrooveFeel getFeel() const noexcept { return { swingAmount, velocityDepth, beatMagnetism }; }
    GrooveTemplate* getGrooveForSaving();
    GrooveTemplate* getCurrentGroove() const noexcept;
    int getActiveStepCount() const;
    int getTimingParadigm() const noexcept { return timingParadigm.load(); }
    int getLastAppliedDivision() const noexcept { return lastAppliedDivision; }
    std::map<int, int> getStepDivisions() const;
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getBlockSize() const noexcept { return blockSize; }

    // The buffer edits write to; undo commands use it too.
    GrooveTemplate* getStagingGroove();
    GrooveTemplateManager& getManager() noexcept { return *manager; }
    BlockManager& getBlockManager() noexcept { return blockManager; }

    //==============================================================================
    // Editing (message thread, under the editor lock)
    void setActiveStepCount (int count);
    void loadTemplate (const GrooveTemplate& source);
    void editStepWithUndo (int step, float velocity, float timing);
    void commitEdit();
    void commitTemplateChange();
    void applyLiveParameters();

    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    // Ends the action being recorded: one undo takes back one action (a gesture, a key, a load).
    void endAction();

    // The whole live groove as it is now, and back again (no step of the history either way).
    GrooveSnapshot takeSnapshot();
    bool restoreSnapshot (const GrooveSnapshot& snapshot);
    // A new groove already in place, recorded as one step of the history.
    void recordReplacement (GrooveSnapshot before, GrooveSnapshot after, const juce::String& description);
    // Told after an undo or redo put a snapshot back, so the owner can restore its bookkeeping.
    std::function<void (const GrooveSnapshot&)> onSnapshotRestored;

    // The feel a groove that has just been loaded as it plays was made with, so the knobs show it
    // and apply to the groove underneath. Baselines given (of the groove's size) are that groove;
    // without them it is worked out by taking the feel back out, where that is exact. Where it is
    // not, the groove as it plays is the baseline and the knob is neutral: what plays and what
    // the knobs show always agree.
    void restoreFeel (float swing, float velocityDepth, float magnetism, const std::vector<float>* baseTimings,
                      const std::vector<float>* baseVelocities);
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    // Lays a velocity pattern's values over the groove's steps and publishes it.
    void applyVelocityPattern (const std::vector<float>& velocities, const juce::String& patternId);

    void setTimingParadigm (int division);
    // The user's division change: as setTimingParadigm, and a step in the undo history.
    void changeTimingDivisionWithUndo (int division);
    void resampleToDivision (int division);
    void applySelectiveTimingParadigm (int division, const std::vector<int>& steps);

    // Live controls
    void onSwingChanged (float swing);
    void onMagnetismChanged (float magnetism);
    void onVelocityDepthChanged (float depth);

    // Host-state restore
    void setSwingAmount (float swing);
    void setBeatMagnetism (float magnetism);
    void setVelocityDepth (float depth);

    // From prepareToPlay: also sizes the audio thread's scratch storage.
    void setSampleRateAndBlockSize (double newSampleRate, int newBlockSize);

    //==============================================================================
    // Grouped blocks (message thread, under the editor lock)
    // The microtiming panel offers up to 256 notes per block (16 per step) and the POW curve (4).
    static constexpr int maxBlockSubdivisions = 256;
    static constexpr int maxEnvelopeType = 4;

    int createGroupedBlock (const std::vector<int>& steps);
    void updateGroupedBlock (int id, int subdivisions, float tension, float rotation, float velocity);
    void updateGroupedBlock (int id, int subdivisions, float tension, float rotation, float gate, float fade, int envelopeType);
    void deleteGroupedBlock (int id);
    void ungroupBlock (int id);
    void clearAllBlocks();
    void applyBlockQuantizationToGroove (int id);
    static std::vector<float> calculateSubdivisionPositions (const GroupedBlock& block);

    // Reports go to the editor panel's listener, delivered later on the message thread.
    void setBlockMessageListener (juce::MessageListener* listener) { blockMessageListener = listener; }
    void sendBlockMessage (BlockMessage* message);

    //==============================================================================
    // Infectify: humanises the staging groove, recorded as one undoable command.
    void applyEnhancedInfectify (float swingSigma, float downbeatSigma, float upbeatSigma, float downbeatProbability,
                                 float upbeatProbability, float velocityVariation, float intensity);
    // The same with a fixed seed, so tests can repeat a run; the plug-in always seeds from the system.
    void applyEnhancedInfectifyWithSeed (std::uint32_t seed, float swingSigma, float downbeatSigma, float upbeatSigma,
                                         float downbeatProbability, float upbeatProbability, float velocityVariation,
                                         float intensity);

private:
    // Audio thread: runs `use` on the active groove with its lock held, or returns false when no
    // whole groove could be had.
    template <typename Use>
    bool withActiveGrooveLocked (Use&& use);

    void applyInfectify (std::mt19937& generator, float swingSigma, float downbeatSigma, float upbeatSigma,
                         float downbeatProbability, float upbeatProbability, float velocityVariation, float intensity);
    void applyBlockUpdate (int id, const char* notFoundLine, const std::function<void (GroupedBlock&)>& change);
    void notifyGrooveModified();
    // Every publish goes through here: it stamps the groove with the feel its steps were baked with.
    bool publish();
    bool publishAndNotify();
    // After undo or redo the division is whatever the restored groove carries.
    void followGrooveDivision();

    std::unique_ptr<GrooveTemplateManager> manager;
    BlockManager blockManager;
    juce::CriticalSection editorLock;

    float swingAmount = 0.0f;
    float velocityDepth = 1.0f;
    float beatMagnetism = 0.0f;
    std::atomic<double> sampleRate { 48000.0 };
    int blockSize = 512;
    std::atomic<int> timingParadigm { 3 };
    std::map<int, int> stepDivisions;
    int lastAppliedDivision = 3;
    juce::UndoManager undoManager;
    juce::MessageListener* blockMessageListener = nullptr;

    // Owned by the audio thread once prepared; sized on the message thread.
    PlaybackScratch playbackScratch;
    // Audio thread: what the last generated block showed about the blocks after it.
    struct QuietSpan
    {
        bool known = false;
        double until = 0.0;            // no note starts before this timeline sixteenth
        double expectedPosition = 0.0; // where the next block continues the timeline
        std::uint64_t publishCount = 0;
        GrooveFeel feel;
        bool hasFeel = false;
    } quietSpan;
    // Audio thread: the block's sixteenth in samples and back, worked out again only when tempo or
    // rate change (divisions are most of a quiet block's cost).
    struct SixteenthFigures
    {
        double tempo = -1.0, sampleRate = -1.0;
        double samplesPerSixteenth = 0.0, sixteenthsPerSample = 0.0;
    } sixteenthFigures;
};

template <typename Use>
bool LiveGrooveEditor::withActiveGrooveLocked (Use&& use)
{
    const GrooveTemplateManager::AudioReadScope reading (*manager);

    // A publish can land between fetching the pointer and taking the groove's lock; the buffer
    // fetched is then the staging buffer, which edits may be half-way through rewriting. Holding
    // the lock of a buffer that is still the active one guarantees a whole groove for the block.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        auto* groove = manager->getActiveForReading();
        if (groove == nullptr)
            return false;

        const AudioThreadScopedLock heldWhileReading (groove->getLock());
        if (manager->getActiveForReading() != groove)
            continue;

        return use (*groove);
    }
    return false;
}
