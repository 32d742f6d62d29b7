/*
 * Turns MIDI buffers into plain event records and checks them with GoogleTest expectations, which
 * fail the current test without stopping it. makeTestFolder gives file-writing tests an empty
 * folder.
 */
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

std::vector<CapturedEvent> captureEvents (const juce::MidiBuffer& midi)
{
    std::vector<CapturedEvent> events;
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        CapturedEvent event;
        event.sample = metadata.samplePosition;
        event.status = data[0];
        // Missing data bytes are recorded as -1, so a short message fails the note and velocity
        // checks.
        event.note = metadata.numBytes > 1 ? data[1] : -1;
        event.velocity = metadata.numBytes > 2 ? data[2] : -1;
        events.push_back (event);
    }
    return events;
}

void expectWellFormedEvents (const std::vector<CapturedEvent>& events, int numSamples)
{
    int lastSample = 0;
    for (const auto& e : events)
    {
        EXPECT_GE (e.sample, 0);
        EXPECT_LT (e.sample, numSamples);
        EXPECT_GE (e.sample, lastSample) << "events out of time order";
        lastSample = e.sample;
        EXPECT_EQ (e.note, 36);
        // Status bytes are compared raw, so a note on any channel but 1 is reported as an
        // unexpected status.
        if (e.status == 0x90)
        {
            EXPECT_GE (e.velocity, 1);
            EXPECT_LE (e.velocity, 127);
        }
        else
        {
            EXPECT_EQ (e.status, 0x80) << "unexpected status byte";
            EXPECT_EQ (e.velocity, 0);
        }
    }
}

void expectNotesPairUp (const std::vector<CapturedEvent>& timeline)
{
    int sounding = 0; // one pitch, which never sounds over itself
    for (const auto& e : timeline)
    {
        if (e.status == 0x90)
            EXPECT_EQ (sounding, 0) << "a note-on at " << e.sample << " while the note still sounds";
        // Any status other than 0x90 is counted as a note-off.
        sounding += e.status == 0x90 ? 1 : -1;
        EXPECT_GE (sounding, 0) << "a note-off without a note-on at " << e.sample;
        // The count is clamped after a stray note-off so that one fault is not reported again at
        // every later event.
        sounding = std::max (sounding, 0);
    }
    EXPECT_EQ (sounding, 0) << "a note was left sounding";
}

std::vector<CapturedEvent> noteOns (const std::vector<CapturedEvent>& events)
{
    std::vector<CapturedEvent> ons;
    for (const auto& e : events)
        if (e.status == 0x90)
            ons.push_back (e);
    return ons;
}

juce::File makeTestFolder (const juce::String& name)
{
    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pulsekin-tests");
    if (const char* fromEnvironment = std::getenv ("PULSEKIN_TEST_TMP"))
        base = juce::File (fromEnvironment);
    auto folder = base.getChildFile (name);
    // Whatever a previous run left here is removed, so the folder starts empty.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
