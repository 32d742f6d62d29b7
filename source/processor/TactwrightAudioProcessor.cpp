#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

#include "editor/TactwrightEditor.h"
#include "library/FactoryPrograms.h"


// Marks the processor ready to write host state a second after preparation, unless a host state
// arrived first. A member timer (not a detached callback) so it can never outlive the processor.
class TactwrightAudioProcessor::ReadyToSaveTimer : public juce::Timer
{
public:
    explicit ReadyToSaveTimer (TactwrightAudioProcessor& p) : processor (p) {}

    void timerCallback() override
    {
        const std::unique_lock lock (processor.hostCallLock, std::try_to_lock);
        if (! lock.owns_lock())
            return;
        stopTimer();
        if (! processor.stateRestored)
            processor.readyToSaveState = true;
    }

private:
    TactwrightAudioProcessor& processor;
};

// Parameters and programs may change on any thread (automation arrives on the audio thread); the
// latency, the engine's feel and loads belong to the message thread. This catches up with changes
// made elsewhere, and with the tempo and grid while the transport stands still.
class TactwrightAudioProcessor::HostFollower : public juce::Timer
{
public:
    explicit HostFollower (TactwrightAudioProcessor& p) : processor (p) {}
    void timerCallback() override
    {
        const std::unique_lock lock (processor.hostCallLock, std::try_to_lock);
        if (! lock.owns_lock())
            return;
        processor.updateInputGrooveLatency();
        processor.synchroniseFeel();
        processor.carryOutPendingProgram();
    }

private:
    TactwrightAudioProcessor& processor;
};

TactwrightAudioProcessor::TactwrightAudioProcessor (std::shared_ptr<MidiOutputPortSystem> ports)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      velocityPatterns (std::make_unique<VelocityPatterns>()),
      midiOutputPorts (std::move (ports)),
      readyTimer (std::make_unique<ReadyToSaveTimer> (*this))
{
    // Shared with every other instance in the process; the preset tree is read when first needed.
    templateLibrary.addSharedFactoryGrooves();
    // Built here, so a program change on the audio thread never builds it there.
    Pulsekin::factoryProgramNames();

    liveGrooveEditor = std::make_unique<LiveGrooveEditor>();
    if (auto* groove = liveGrooveEditor->getCurrentGroove())
    {
        const int stepsPerBar = groove->getNumSteps();
        if (stepsPerBar >= 1 && stepsPerBar <= 128)
        {
            const int total = stepsPerBar * groove->getNumBars();
            Pulsekin::logFormatted ("LiveGrooveEditor groove: %d steps per bar x %d bars\n", stepsPerBar, groove->getNumBars());
            if (total != 64)
                Pulsekin::logFormatted ("WARNING: LiveGrooveEditor total steps is %d, expected 64!\n", total);
        }
    }

    setupSystemCallbacks();
    initializeSystems();
    initializeInputGroove();
}

TactwrightAudioProcessor::~TactwrightAudioProcessor()
{
    // A host may delete the instance on a thread of its own: holding the message thread here means
    // no timer callback is under way, or about to start, when the timers below go.
    std::optional<juce::MessageManagerLock> messageThreadHeld;
    if (const auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
        messageThreadHeld.emplace();
    aliveFlag->store (false);
    inputGroove.onChange = nullptr;
    feel.onMessageThreadChange = nullptr;
    hostFollower.reset();
    readyTimer.reset();
    liveGrooveEditor.reset();
    velocityPatterns.reset();
    midiOutputDevice.setPort (nullptr);
    midiOutputDeviceName.clear();
}

void TactwrightAudioProcessor::setupSystemCallbacks()
{
    if (liveGrooveEditor != nullptr)
    {
        liveGrooveEditor->templateProvider = [this] (const juce::String& name) -> std::unique_ptr<GrooveTemplate>
        {
            if (const auto stored = templateLibrary.getTemplate (name))
            {
                auto copy = std::make_unique<GrooveTemplate>();
                copy->assignWhole (*stored);
                return copy;
            }
            return nullptr;
        };
        liveGrooveEditor->onStepChanged = [this] (int) { sendGrooveChangeMessage (GrooveModified); };
        liveGrooveEditor->onGrooveModified = [this]
        {
            hasCustomGroove.exchange (true);
            sendGrooveChangeMessage (GrooveModified);
            // An undo or a load with its own feel moves the host's parameters along at once.
            if (juce::MessageManager::existsAndIsCurrentThread())
                synchroniseFeel();
        };
        liveGrooveEditor->onSnapshotRestored = [this] (const GrooveSnapshot& snapshot) { restoredIdentity = snapshot; };
    }

    templateLibrary.onTemplateLoaded = [this] (const juce::String&) { sendGrooveChangeMessage (TemplateChanged); };
    templateLibrary.onTemplateImported = [this] (const juce::String&) { sendGrooveChangeMessage (TemplateLibraryChanged); };
    templateLibrary.onLibraryChanged = [this] { sendGrooveChangeMessage (TemplateLibraryChanged); };
}

void TactwrightAudioProcessor::initializeInputGroove()
{
    hostFollower = std::make_unique<HostFollower> (*this);
    feel.onMessageThreadChange = [this] { synchroniseFeel(); };
    inputGroove.onChange = [this]
    {
        grooveChangedSinceRestore.store (true);
        if (juce::MessageManager::existsAndIsCurrentThread())
            updateInputGrooveLatency();
    };
}

void TactwrightAudioProcessor::initializeSystems()
{
    if (liveGrooveEditor == nullptr)
        liveGrooveEditor = std::make_unique<LiveGrooveEditor>();
    if (velocityPatterns == nullptr)
        velocityPatterns = std::make_unique<VelocityPatterns>();
    initializeMidiOutput();
}

//==============================================================================
const juce::String TactwrightAudioProcessor::getName() const { return "Pulsekin"; }
double TactwrightAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TactwrightAudioProcessor::acceptsMidi() const { return true; }
bool TactwrightAudioProcessor::producesMidi() const { return true; }
bool TactwrightAudioProcessor::isMidiEffect() const { return true; }
bool TactwrightAudioProcessor::hasEditor() const { return true; }
void TactwrightAudioProcessor::changeProgramName (int, const juce::String&) {}

bool TactwrightAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet();
}

juce::AudioProcessorEditor* TactwrightAudioProcessor::createEditor()
{
    try
    {
        return new TactwrightEditor (*this);
    }
    catch (const std::exception& e)
    {
        Pulsekin::logFormatted ("EXCEPTION creating editor: %s\n", e.what());
    }
    catch (...)
    {
        Pulsekin::logText ("UNKNOWN EXCEPTION creating editor\n");
    }
    return nullptr;
}

//==============================================================================
double TactwrightAudioProcessor::getSampleRateWithFallback() const
{
    if (getSampleRate() > 8000.0)
        return getSampleRate();
    if (currentSampleRate > 8000.0)
        return currentSampleRate;
    if (lastHostSampleRate.load() > 8000.0)
        return lastHostSampleRate.load();

    Pulsekin::logText ("WARNING: No valid sample rate found, using fallback 48000 Hz\n");
    return 48000.0;
}

void TactwrightAudioProcessor::setPluginScale (float scale)
{
    if (scale <= 0.625f)
        pluginScale = 0.5f;
    else if (scale <= 0.875f)
        pluginScale = 0.75f;
    else
        pluginScale = 1.0f;
    sendChangeMessage();
}

void TactwrightAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const std::scoped_lock lock (hostCallLock);
    currentSampleRate = sampleRate;
    currentBlockSize = samplesPerBlock;
    hostTimeline.reset();
    // LV2 hosts send the position only when it changes; JUCE's wrapper then reports nothing.
    hostTimeline.setReporting (wrapperType == wrapperType_LV2 ? HostTimeline::Reporting::onChangeOnly
                                                              : HostTimeline::Reporting::everyBlock);
    if (liveGrooveEditor != nullptr)
        liveGrooveEditor->setSampleRateAndBlockSize (sampleRate, samplesPerBlock);
    incomingGroover.prepare();
    groovedInputLastBlock = false;

    if (! stateRestored && currentTemplateName.isEmpty())
    {
        Pulsekin::logText ("prepareToPlay: No state restored and no template - loading default 'Straight'.\n");
        loadTemplate ("Straight", false); // where a fresh instance starts, not a step to undo
    }
    else
    {
        Pulsekin::logText ("prepareToPlay: State was restored or template exists, not loading default.\n");
    }

    if (! readyToSaveState && ! stateRestored)
        readyTimer->startTimer (1000);
    // Nothing to follow before the host prepares to play; an instance that never plays (a scan)
    // starts no timer.
    if (! hostFollower->isTimerRunning())
        hostFollower->startTimerHz (20);
    updateInputGrooveLatency();
}

void TactwrightAudioProcessor::releaseResources()
{
    closeMidiOutputDevice();
    Pulsekin::logText ("Audio processor resources released\n");
}

GrooveTemplate* TactwrightAudioProcessor::getCurrentGroove() const noexcept
{
    return liveGrooveEditor != nullptr ? liveGrooveEditor->getCurrentGroove() : nullptr;
}
