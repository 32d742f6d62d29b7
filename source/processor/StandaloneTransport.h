#pragma once

#include <atomic>
#include <cmath>

// The Standalone app's own transport (no host drives it): tempo, play/stop and the song position.
// The window sets tempo and play state; the audio thread reads them and advances the position by
// each block, lock-free.
class StandaloneTransport
{
public:
    struct Block
    {
        double bpm = 120.0;
        double ppqPosition = 0.0;
        bool playing = false;
    };

    // Message thread.
    void setTempo (double bpm) noexcept
    {
        if (std::isfinite (bpm))
            tempo.store (bpm < 20.0 ? 20.0 : (bpm > 300.0 ? 300.0 : bpm), std::memory_order_relaxed);
    }
    double getTempo() const noexcept { return tempo.load (std::memory_order_relaxed); }
    void setPlaying (bool shouldPlay) noexcept { playing.store (shouldPlay, std::memory_order_relaxed); }
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    // Back to the start of bar 1 at the next block.
    void rewind() noexcept { rewindRequested.store (true, std::memory_order_release); }
    double getPositionQuarters() const noexcept { return shownPosition.load (std::memory_order_relaxed); }

    // Audio thread: where this block starts, and the position moves on by the block when playing.
    Block advance (int numSamples, double sampleRate) noexcept
    {
        if (rewindRequested.exchange (false, std::memory_order_acquire))
            position = 0.0;

        Block block { tempo.load (std::memory_order_relaxed), position, playing.load (std::memory_order_relaxed) };
        if (block.playing && sampleRate > 0.0)
            position += numSamples / sampleRate * block.bpm / 60.0;
        shownPosition.store (position, std::memory_order_relaxed);
        return block;
    }

private:
    std::atomic<double> tempo { 120.0 };
    std::atomic<bool> playing { false };
    std::atomic<bool> rewindRequested { false };
    std::atomic<double> shownPosition { 0.0 };
    double position = 0.0; // audio thread only
};
