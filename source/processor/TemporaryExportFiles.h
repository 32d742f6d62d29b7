#pragma once

#include <juce_events/juce_events.h>

#include <map>

// The MIDI files made for drag export, deleted a while after the drag (the host or the file
// manager copies them when the drop lands). One per process, shared by every instance through a
// SharedResourcePointer: when the last instance goes, whatever is still waiting is deleted at once,
// so no file outlives the plug-in and no timer runs into unloaded code.
class TemporaryExportFiles : private juce::Timer
{
public:
    TemporaryExportFiles() = default;
    ~TemporaryExportFiles() override;

    void scheduleDeletion (const juce::File& file, int delayMilliseconds);
    // Deletes every file whose time has come by `nowMilliseconds` (the millisecond counter).
    void deleteDueFiles (juce::uint32 nowMilliseconds);
    bool isScheduled (const juce::File& file) const;
    // When a scheduled file is due, on the millisecond counter (0 when it is not scheduled).
    juce::uint32 dueTime (const juce::File& file) const;

private:
    void timerCallback() override { deleteDueFiles (juce::Time::getMillisecondCounter()); }

    std::map<juce::String, juce::uint32> pending;

    JUCE_DECLARE_NON_COPYABLE (TemporaryExportFiles)
};
