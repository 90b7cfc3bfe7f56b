// The parameter blocks of the commands whose defaults the named parameter
// sets keep: 29 commands in a fixed order, each with one block of bytes that
// the command fills and reads back. A command enters its block when it is
// made; a slot that no command entered packs as 0 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CMD_PARAM_COMMANDS = 29;

// Enters (or, with null, removes) the block of slot 0..28; the memory stays
// the command's.
void CMD_SetParamBlock(int slot, void* block, size_t size);
// Packs the blocks back to back into buffer, each one's length into
// lengths[slot]; answers the total bytes they need. Nothing is written
// beyond room: when the total exceeds it, only the lengths are filled.
size_t CMD_PackDefaultParams(int16_t* lengths, char* buffer, size_t room);
// Gives each command its block back from a packing; a block whose stored
// length differs from the command's is left as it is.
void CMD_UnpackDefaultParams(const int16_t* lengths, const char* buffer, size_t size);
