#pragma once
// Checkpoints of the loaded level and the split-time queue.

struct CheckpointTables
{
};
