#pragma once

#include "engine/LiveGrooveEditor.h"
#include "groove/IncomingMidiGroover.h"
#include "library/TemplateLibrary.h"
#include "library/VelocityPatterns.h"
#include "processor/ExternalMidiOutputDevice.h"
#include "processor/FeelParameters.h"
#include "processor/GrooveChangeMessage.h"
#include "processor/HostTimeline.h"
#include "processor/InputGrooveParameters.h"
#include "processor/StandaloneTransport.h"
#include "processor/TemporaryExportFiles.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The object the host creates: identity, lifecycle, ownership of the groove engine and library,
// host-synchronised playback, and the groove operations the editor calls.
//
// Threads: processBlock is the audio thread's only entry point and touches nothing but the live
// groove's active buffer (lock-free pointer, the groove's own short lock) and plain counters.
// Everything else runs on the message thread.
class TactwrightAudioProcessor : public juce::AudioProcessor,
                                 public juce::ChangeBroadcaster
{
public:
    // The MIDI output ports come from the operating system unless a caller (a test) brings its own.
    explicit TactwrightAudioProcessor (std::shared_ptr<MidiOutputPortSystem> midiOutputPorts = MidiOutputPortSystem::createSystemPorts());
    ~TactwrightAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    LiveGrooveEditor* getLiveGrooveEditor() const noexcept { return liveGrooveEditor.get(); }
    TemplateLibrary& getTemplateLibrary() noexcept { return templateLibrary; }
    VelocityPatterns* getVelocityPatterns() const noexcept { return velocityPatterns.get(); }
    GrooveTemplate* getCurrentGroove() const noexcept;
    juce::String getCurrentTemplateName() const { return currentTemplateName; }
    juce::String getSelectedVelocityPattern() const { return selectedVelocityPattern; }
    juce::String getSelectedGroove2() const { return selectedGroove2; }
    int getSelectedCombinationMethod() const noexcept { return selectedCombinationMethod; }
    int getTimingParadigm() const noexcept { return timingParadigm.load(); }
    double getCurrentBPM() const noexcept { return currentBPM.load(); }
    double getCurrentPositionSixteenths() const noexcept { return currentPositionSixteenths.load(); }
    bool isHostPlaying() const noexcept { return hostIsPlaying.load(); }
    double getSampleRateWithFallback() const;
    float getPluginScale() const noexcept { return pluginScale; }
    void setPluginScale (float scale);
    bool getHasCustomGroove() const noexcept { return hasCustomGroove.load(); }
    // The live groove is the user's own now (edits from the window that bypass editStep).
    void markGrooveCustom() noexcept { hasCustomGroove.store (true); }
    // The live groove was just saved under this library name: it is now the groove's name. The
    // steps stay the host state's own, as the live feel settings apply to them.
    void adoptSavedGrooveName (const juce::String& libraryName) { currentTemplateName = libraryName; }
    int getLastGrooveChangeType() const noexcept { return lastGrooveChangeType.load(); }
    bool isReadyToSaveState() const noexcept { return readyToSaveState; }
    bool isStateRestored() const noexcept { return stateRestored; }
    int getActiveNumSteps() const noexcept { return activeNumSteps; }

    //==============================================================================
    // External MIDI output. The device is chosen on the message thread; the audio thread only
    // reads the three settings and hands timed events to the device's queue.
    juce::StringArray getAvailableMidiOutputNames() const;
    void setMidiOutputDevice (const juce::String& name);
    void closeMidiOutputDevice();
    juce::String getMidiOutputDeviceName() const { return midiOutputDeviceName; }
    bool hasOpenMidiOutputDevice() const noexcept { return midiOutputDevice.hasPort(); }
    bool isMidiOutputEnabled() const noexcept { return midiOutputEnabled.load (std::memory_order_relaxed); }
    void setMidiOutputEnabled (bool enabled) noexcept { midiOutputEnabled.store (enabled, std::memory_order_relaxed); }
    int getMidiOutputChannel() const noexcept { return midiOutputChannel.load (std::memory_order_relaxed); }
    void setMidiOutputChannel (int channel) noexcept { midiOutputChannel.store (channel, std::memory_order_relaxed); }
    int getMidiBaseNote() const noexcept { return midiBaseNote.load (std::memory_order_relaxed); }
    void setMidiBaseNote (int note) noexcept { midiBaseNote.store (note, std::memory_order_relaxed); }
    int getDroppedExternalMidiEvents() const noexcept { return midiOutputDevice.getDroppedEventCount(); }

    // The Standalone app has no host to play it: it plays from its own transport, which its window
    // shows. Plug-in formats always follow the host.
    bool hasOwnTransport() const noexcept { return wrapperType == wrapperType_Standalone; }
    StandaloneTransport& getStandaloneTransport() noexcept { return standaloneTransport; }

    //==============================================================================
    // Playback mode: the groove's own notes, or the incoming MIDI moved by the live groove. The mode
    // and amounts are host parameters; the audio thread reads them once per block.
    InputGrooveParameters& getInputGrooveParameters() noexcept { return inputGroove; }
    bool isGroovingInput() const noexcept { return inputGroove.isGroovingInput(); }
    // The look-ahead incoming MIDI is delayed by (the latency reported): one step of the live
    // groove's grid at the tempo, 0 in Generate mode. It follows the mode at once, and the tempo
    // and grid while the transport stands still, so the host never sees it change while playing.
    int getLookAheadSamples() const noexcept { return lookAheadSamples.load (std::memory_order_relaxed); }
    void updateInputGrooveLatency(); // message thread
    int getDroppedIncomingEvents() const noexcept { return incomingGroover.droppedEvents(); }

    //==============================================================================
    // Swing, Velocity Depth and Magnetism are host parameters too. Playback follows the parameters
    // in the very block the host moves them; the engine (what the window shows and the state
    // saves) catches up on the message thread.
    FeelParameters& getFeelParameters() noexcept { return feel; }
    GrooveFeel getFeel() const noexcept { return feel.current(); }
    void synchroniseFeel(); // message thread
    // A knob being dragged: the host records the gesture, playback hears every value.
    void beginFeelGesture (FeelParameters::Control control) { feel.beginGesture (control); }
    void moveFeelControl (FeelParameters::Control control, float value);
    void endFeelGesture (FeelParameters::Control control) { feel.endGesture (control); }

    //==============================================================================
    // The factory grooves are the host's programs, in the browser's order. A program chosen on the
    // message thread loads at once; one the host sends on another thread is carried out by the
    // message thread soon after (nothing is allocated where it arrives).
    int getProgramIndexOf (const juce::String& grooveName) const;

    //==============================================================================
    // Groove operations (message thread)
    void sendGrooveChangeMessage (int type);
    void sendCriticalTemplateChange();
    // A load is one step of the undo history (undo gives back the groove as it was, edits and
    // feel included), unless `inHistory` is false (the default groove of a fresh instance).
    bool loadTemplate (const juce::String& name, bool inHistory = true);
    void editStep (int step, float velocity, float timing);
    void setActiveSteps (int count);
    void setSwing (float swing);
    void setBeatMagnetism (float magnetism);
    void setVelocityDepth (float depth);
    void applyVelocityPattern (const juce::String& id);
    void setTimingParadigm (int division);
    juce::StringArray getAvailableTemplates() const { return templateLibrary.getTemplateNames(); }
    bool undo();
    bool redo();

    // The whole groove as it plays now (with its name), and back again outside the history.
    GrooveSnapshot snapshotGroove();
    void restoreGroove (const GrooveSnapshot& snapshot);
    // Browsing the library: loads and velocity patterns heard while the browser is open are
    // previews. Ending with `keep` makes what plays then one step of the history; otherwise the
    // groove from before the browser opened comes back, edits included.
    void beginGrooveBrowsing();
    void endGrooveBrowsing (bool keep);
    bool isBrowsingGrooves() const noexcept { return browseStart.isValid(); }

    // timingParadigm follows the live groove's division whatever changed it (loads, combinations,
    // resampling, undo), so what is shown and saved is the grid that plays.
    void syncTimingParadigmWithGroove();

    // Combination of two library grooves (ids 1-14; any other mixes 50/50)
    void combineGrooves (const juce::String& nameA, const juce::String& nameB, int methodId);
    juce::String makeCombinedName (const juce::String& nameA, const juce::String& nameB, int methodId) const;
    void setSelectedGroove2 (const juce::String& name) { selectedGroove2 = name; }
    void setSelectedCombinationMethod (int methodId) { selectedCombinationMethod = methodId; }

    // Grouped blocks. A request is executed at once; the returned id is the created block's (or -1).
    int handleBlockRequest (const BlockMessage& request);
    void updateGroupedBlockFromEditor (int id, int subdivisions, float tension, float rotation);
    void updateGroupedBlockFromEditor (int id, int subdivisions, float tension, float rotation, float gate, float fade,
                                       int envelopeType);
    void setBlockMessageListener (juce::MessageListener* listener);
    std::vector<GroupedBlock> getGroupedBlocks() const;

    // User grooves on disk and grooves from recordings
    // False when the preset file could not be written; the library is then unchanged.
    bool saveCustomGroove (const juce::String& name, const juce::String& category, const GrooveTemplate& groove);
    bool saveGrooveToPersistentStorage (const juce::String& name, const juce::String& category, const GrooveTemplate& groove);
    juce::File presetFileFor (const juce::String& name, const juce::String& category) const;
    bool importAudioGroove (const juce::String& path);

    // MIDI export
    std::unique_ptr<juce::MidiFile> createMidiFile() const;
    // The same at a given tempo, over a number of bars (0: the export's own), on a note and channel.
    std::unique_ptr<juce::MidiFile> createMidiFile (double bpm, int bars, int note, int channel) const;
    bool exportMidiToFile (const juce::File& file);
    juce::String exportMidiToTempFile();

    // For tests and tools that construct an instance without a host: the name the fresh instance
    // reports before any template is loaded.
    void setCurrentTemplateNameForTesting (const juce::String& name) { currentTemplateName = name; }

private:
    class ReadyToSaveTimer;
    class HostFollower;

    void setupSystemCallbacks();
    // A replacement of the whole groove (made by `change`) as one step of the history, or as a
    // preview while browsing.
    void replaceGrooveRecorded (const juce::String& description, const std::function<bool()>& change);
    void adoptRestoredIdentity();
    // The groove now playing has this name: a factory groove's program becomes the current one.
    void followProgramOf (const juce::String& grooveName);
    void carryOutPendingProgram();
    void restoreFromStateXml (const juce::XmlElement& state);
    void restoreFromUnreadableState (const void* data, int sizeInBytes);
    void initializeSystems();
    double fallbackSampleRateForAudioThread() const noexcept;
    PlayHeadReport readPlayHead (int numSamples) noexcept;
    void initializeMidiOutput();
    void initializeInputGroove();
    void sendToExternalMidiOutput (const juce::MidiBuffer& events, int numSamples, double sampleRate, bool asDrumNotes) noexcept;
    void playGeneratedGroove (juce::MidiBuffer& midi, int numSamples, double sampleRate, const TimelineBlock& timeline) noexcept;
    void playGroovedInput (juce::MidiBuffer& midi, int numSamples, double sampleRate, const TimelineBlock& timeline) noexcept;

    std::atomic<bool> midiOutputEnabled { false };
    std::atomic<int> midiOutputChannel { 1 };
    std::atomic<int> midiBaseNote { 36 };
    juce::String currentTemplateName { "Default" };
    std::atomic<bool> hasCustomGroove { false };
    GrooveSnapshot browseStart;          // valid while the library is being browsed
    bool browsedChanges = false;
    std::optional<GrooveSnapshot> restoredIdentity; // set by the engine when a history step is undone or redone
    juce::String selectedVelocityPattern;
    bool stateRestored = false;
    bool readyToSaveState = false;
    juce::String selectedGroove2;
    int selectedCombinationMethod = 0;
    TemplateLibrary templateLibrary;
    std::unique_ptr<LiveGrooveEditor> liveGrooveEditor;
    std::unique_ptr<VelocityPatterns> velocityPatterns;
    double currentSampleRate = 48000.0;
    int currentBlockSize = 512;
    std::atomic<double> currentBPM { 120.0 };
    std::atomic<double> currentPositionSixteenths { 0.0 };
    std::atomic<bool> hostIsPlaying { false };
    std::atomic<double> lastHostSampleRate { 48000.0 };
    int activeNumSteps = 64;
    float pluginScale = 1.0f;
    std::atomic<int> lastGrooveChangeType { GrooveModified };
    std::atomic<int> timingParadigm { 3 };
    std::shared_ptr<MidiOutputPortSystem> midiOutputPorts;
    ExternalMidiOutputDevice midiOutputDevice;
    juce::String midiOutputDeviceName;

    std::unique_ptr<ReadyToSaveTimer> readyTimer;
    // An LV2 host, or a VST3 host without a run loop, prepares, restores and saves on a thread of its
    // own while JUCE's message thread runs the timers here. Those calls hold this lock; the timers
    // only try it and catch up on their next tick, so the message thread never waits on a host.
    // Recursive: a host may ask for the state from inside a notification a restore sends it.
    std::recursive_mutex hostCallLock;
    StandaloneTransport standaloneTransport;
    HostTimeline hostTimeline; // audio thread only (reset in prepareToPlay, while no block runs)

    InputGrooveParameters inputGroove { *this };
    IncomingMidiGroover incomingGroover; // audio thread only once prepared
    bool groovedInputLastBlock = false;  // audio thread only
    std::atomic<int> lookAheadSamples { 0 };
    std::unique_ptr<HostFollower> hostFollower;

    FeelParameters feel { *this };
    std::atomic<int> currentProgram { 0 };
    std::atomic<int> pendingProgram { -1 }; // sent on a thread other than the message thread

    // Drag-export files waiting for deletion outlive a closed window, but not the plug-in.
    juce::SharedResourcePointer<TemporaryExportFiles> temporaryExportFiles;

    // An unreadable state block, handed back to the host until the groove changes.
    juce::MemoryBlock preservedUnreadableState;
    std::atomic<bool> grooveChangedSinceRestore { false };

    // Lets deferred message-thread calls notice that the processor has gone.
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TactwrightAudioProcessor)
};
