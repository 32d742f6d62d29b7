/*
 * Keeps grouped blocks in a vector under a read-write lock: lookups and copies take the read side,
 * changes the write side. Ids come from an atomic counter that starts at firstBlockId. addBlock
 * stamps the next id on a copy of the block. restoreBlock keeps the block's own id and moves the
 * counter past it. clearAllBlocks empties the list and resets the counter.
 */
#include "diagnostics/DiagnosticLog.h"
#include "engine/BlockManager.h"

#include <algorithm>

int BlockManager::addBlock (const GroupedBlock& block)
{
    const juce::ScopedWriteLock l (lock);
    const int id = nextBlockId.fetch_add (1);
    auto stored = block;
    stored.id = id;
    blocks.push_back (std::move (stored));
    return id;
}

void BlockManager::restoreBlock (const GroupedBlock& block)
{
    const juce::ScopedWriteLock l (lock);
    blocks.push_back (block);

    // A restored id must never be handed out again, or two blocks would answer to one id.
    int expected = nextBlockId.load();
    // Raises the counter to block.id + 1 only when it is not already higher. A failed exchange
    // reloads expected, so the loop stops once the counter is past the id. Counter 1003 with
    // restored id 1010 gives 1011; restored id 1001 leaves 1003.
    while (expected <= block.id && ! nextBlockId.compare_exchange_weak (expected, block.id + 1))
    {
    }
}

std::optional<GroupedBlock> BlockManager::findBlock (int id) const
{
    const juce::ScopedReadLock l (lock);
    const auto found = std::find_if (blocks.begin(), blocks.end(), [id] (const GroupedBlock& b) { return b.id == id; });
    if (found == blocks.end())
        return std::nullopt;
    return *found;
}

bool BlockManager::modifyBlock (int id, const std::function<void (GroupedBlock&)>& change)
{
    const juce::ScopedWriteLock l (lock);
    const auto found = std::find_if (blocks.begin(), blocks.end(), [id] (const GroupedBlock& b) { return b.id == id; });
    if (found == blocks.end())
        return false;
    change (*found);
    return true;
}

void BlockManager::removeBlock (int id)
{
    const juce::ScopedWriteLock l (lock);
    const auto sizeBefore = blocks.size();
    blocks.erase (std::remove_if (blocks.begin(), blocks.end(), [id] (const GroupedBlock& b) { return b.id == id; }),
                  blocks.end());
    // An id that is not found is not an error; it is only logged.
    if (blocks.size() == sizeBefore)
    {
        Pulsekin::logFormatted ("Block %d not found in collection\n", id);
    }
}

void BlockManager::clearAllBlocks()
{
    const juce::ScopedWriteLock l (lock);
    blocks.clear();
    nextBlockId.store (firstBlockId);
}

std::vector<GroupedBlock> BlockManager::getBlocks() const
{
    const juce::ScopedReadLock l (lock);
    return blocks;
}
