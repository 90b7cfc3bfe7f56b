/*
 * Keeps a thrown text inside the failure object itself, so it outlives the buffer it came from;
 * null gives an empty text.
 */
#include "engine/model/rwe_types.h"

#include <cstring>

const char kRweHandleNotFound[] = "Handle not found";
const char kRweOutOfMemory[] = "Out of memory";

CRweFailure::CRweFailure(const char* text) noexcept {
  text_[0] = '\0';
  if (text) {
    std::strncpy(text_, text, sizeof text_ - 1);
    text_[sizeof text_ - 1] = '\0';
  }
}
