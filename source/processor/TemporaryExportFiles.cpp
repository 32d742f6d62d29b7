/*
 * Keeps a map from each file's full path to the time it is due on the millisecond counter.
 * scheduleDeletion adds or re-times an entry and starts a half-second timer. Each tick deletes the
 * files that are due and stops the timer once the map is empty. The destructor stops the timer and
 * deletes every file still waiting, due or not.
 */
#include "processor/TemporaryExportFiles.h"

#include "diagnostics/DiagnosticLog.h"

TemporaryExportFiles::~TemporaryExportFiles()
{
    stopTimer();
    for (const auto& entry : pending)
        juce::File (entry.first).deleteFile();
}

void TemporaryExportFiles::scheduleDeletion (const juce::File& file, int delayMilliseconds)
{
    // Scheduling the same path again replaces its due time. A negative delay counts as 0, so the
    // file is due on the next tick.
    pending[file.getFullPathName()] = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, delayMilliseconds);
    if (! isTimerRunning())
        startTimer (500);
}

void TemporaryExportFiles::deleteDueFiles (juce::uint32 now)
{
    for (auto it = pending.begin(); it != pending.end();)
    {
        // Wrap-safe: due when the difference, read as signed, is not negative.
        if ((juce::int32) (now - it->second) >= 0)
        {
            const juce::File file (it->first);
            if (file.existsAsFile() && file.deleteFile())
                Pulsekin::logFormatted ("DragButton: Cleaned up temp file: %s\n", it->first.toRawUTF8());
            // The entry goes even when the file was already gone or could not be deleted, so
            // nothing is retried.
            it = pending.erase (it);
        }
        else
        {
            ++it;
        }
    }
    if (pending.empty())
        stopTimer();
}

bool TemporaryExportFiles::isScheduled (const juce::File& file) const
{
    return pending.count (file.getFullPathName()) > 0;
}

juce::uint32 TemporaryExportFiles::dueTime (const juce::File& file) const
{
    const auto found = pending.find (file.getFullPathName());
    return found == pending.end() ? 0 : found->second;
}
