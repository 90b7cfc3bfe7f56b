#include "core/commands/params.h"

#include <cstring>

namespace {

struct Slot {
  void* block = nullptr;
  size_t size = 0;
};
Slot g_slots[CMD_PARAM_COMMANDS];

}  // namespace

void CMD_SetParamBlock(int slot, void* block, size_t size) {
  if (slot < 0 || slot >= CMD_PARAM_COMMANDS) return;
  g_slots[slot] = block && size <= 0x7FFF ? Slot{block, size} : Slot{};
}

size_t CMD_PackDefaultParams(int16_t* lengths, char* buffer, size_t room) {
  size_t total = 0;
  for (const Slot& s : g_slots) total += s.size;
  const bool fits = buffer && total <= room;
  size_t at = 0;
  for (int i = 0; i < CMD_PARAM_COMMANDS; ++i) {
    const Slot& s = g_slots[i];
    if (lengths) lengths[i] = static_cast<int16_t>(s.size);
    if (fits && s.size) std::memcpy(buffer + at, s.block, s.size);
    at += s.size;
  }
  return total;
}

void CMD_UnpackDefaultParams(const int16_t* lengths, const char* buffer, size_t size) {
  if (!lengths || !buffer) return;
  size_t at = 0;
  for (int i = 0; i < CMD_PARAM_COMMANDS; ++i) {
    if (lengths[i] < 0) return;
    size_t n = static_cast<size_t>(lengths[i]);
    if (at + n > size) return;
    const Slot& s = g_slots[i];
    if (s.block && s.size == n) std::memcpy(s.block, buffer + at, n);
    at += n;
  }
}
