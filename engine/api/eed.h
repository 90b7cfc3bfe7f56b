// Extended data of entities in the engine's stored form, and the drawing's
// cursor over it. (Owned by the interface side, which extends it.)
#pragma once

#include <cstdint>

class CRweEntity;

// One application's items in the engine's compact coding.
struct CRweEedBlock {
  CRweEedBlock* next = nullptr;
  int32_t size = 0;
  unsigned char* data = nullptr;
};

struct CRweEedCursor {
  CRweEedBlock* block = nullptr;
  int32_t position = 0;
  CRweEntity* entity = nullptr;
};
