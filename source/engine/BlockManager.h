#pragma once

#include "groove/GroupedBlock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The engine's own list of grouped blocks, mirrored into the groove buffers.
class BlockManager
{
public:
    static constexpr int firstBlockId = 1000;

    int addBlock (const GroupedBlock& block);          // assigns a fresh id and returns it
    void restoreBlock (const GroupedBlock& block);     // keeps the block's id (template loads)
    std::optional<GroupedBlock> findBlock (int id) const;
    bool modifyBlock (int id, const std::function<void (GroupedBlock&)>& change);
    void removeBlock (int id);
    void clearAllBlocks();
    std::vector<GroupedBlock> getBlocks() const;
    int peekNextBlockId() const noexcept { return nextBlockId.load(); }

private:
    std::vector<GroupedBlock> blocks;
    std::atomic<int> nextBlockId { firstBlockId };
    mutable juce::ReadWriteLock lock;
};
