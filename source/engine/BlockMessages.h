/*
 * Defines the messages that pass between editor and engine about grouped blocks. Each subclass
 * fixes its type code in the base constructor, so a receiver can switch on the const type and cast
 * to the matching subclass. Requests carry the editor's choices: steps to group, or a block id
 * with subdivisions, tension and rotation. Reports carry the engine's results; the update report
 * also carries the computed subdivision positions.
 */
#pragma once

#include <juce_events/juce_events.h>

#include <vector>

// Messages about grouped blocks: requests from the editor (0-2) and reports from the engine (3-5).
class BlockMessage : public juce::Message
{
public:
    enum Type : int
    {
        CreateBlock = 0,
        UpdateBlock = 1,
        DeleteBlock = 2,
        BlockCreated = 3,
        BlockUpdated = 4,
        BlockDeleted = 5
    };

    explicit BlockMessage (int messageType) : type (messageType) {}
    // Const, so a message's kind is set once at construction and stays fixed while it is queued.
    const int type;
};

class CreateBlockMessage : public BlockMessage
{
public:
    explicit CreateBlockMessage (std::vector<int> stepIndices) : BlockMessage (CreateBlock), steps (std::move (stepIndices)) {}
    std::vector<int> steps;
};

class UpdateBlockMessage : public BlockMessage
{
public:
    UpdateBlockMessage (int id, int subdivisionCount, float tensionValue, float rotationValue)
        : BlockMessage (UpdateBlock), blockId (id), subdivisions (subdivisionCount), tension (tensionValue), rotation (rotationValue) {}
    int blockId;
    int subdivisions;
    float tension;
    float rotation;
};

class DeleteBlockMessage : public BlockMessage
{
public:
    explicit DeleteBlockMessage (int id) : BlockMessage (DeleteBlock), blockId (id) {}
    int blockId;
};

class BlockCreatedMessage : public BlockMessage
{
public:
    explicit BlockCreatedMessage (int id) : BlockMessage (BlockCreated), blockId (id) {}
    int blockId;
    int subdivisions = 8; // what the editor's panel starts from
    float tension = 0.0f;
    float rotation = 0.0f;
};

class BlockUpdatedMessage : public BlockMessage
{
public:
    BlockUpdatedMessage (int id, int subdivisionCount, float tensionValue, float rotationValue, std::vector<float> subdivisionPositions)
        : BlockMessage (BlockUpdated), blockId (id), subdivisions (subdivisionCount), tension (tensionValue),
          rotation (rotationValue), positions (std::move (subdivisionPositions)) {}
    int blockId;
    int subdivisions;
    float tension;
    float rotation;
    // The engine's computed subdivision positions, moved into the message so that it owns them
    // once posted.
    std::vector<float> positions;
};

class BlockDeletedMessage : public BlockMessage
{
public:
    explicit BlockDeletedMessage (int id) : BlockMessage (BlockDeleted), blockId (id) {}
    int blockId;
};
