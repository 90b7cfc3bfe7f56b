/*
 * Holds the state that the exports share and the small steps they run on it. A drawing's number is
 * its slot index in one lazily made registry; RWE_EnterDrawing turns the number into the current
 * drawing, and RWE_Result later turns the work's code into the last error and the 0 or -1 answer.
 * The error queries look up drawings without RWE_EnterDrawing, because in the newer build they
 * must leave the current drawing as it is. The load and unload hooks both go through RWE_DllEntry.
 */
#include "engine/api/registry.h"

#include <atomic>
#include <cstring>

#include "engine/api/entity_index.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {

int32_t g_lastError = 0;
RWE_PROGRESS_CALLBACK g_progress = nullptr;
RWE_ERROR_CALLBACK g_errorCallback = nullptr;
// Atomic because CDBAbortRead may set it from another thread; the plain globals above rely on the
// engine being single-threaded.
std::atomic<bool> g_abort{false};

struct ErrorEntry {
  int32_t code;
  const char* text;
};

// The texts are the engine's own, spelling included.
const ErrorEntry kErrors[] = {
    {0, "Successfuly completed"},
    {-400, "File already open"},
    {-401, "Unable to open file"},
    {-402, "File read error"},
    {-403, "File seek error"},
    {-404, "Unknown version number"},
    {-405, "Invalid or corrupted file"},
    {-406, "File not open"},
    {-407, "File close error"},
    {-408, "Drawing file corrupted"},
    {-409, "Unnamed block error"},
    {-410, "Record not found"},
    {-411, "Block not found"},
    {-412, "Entity not found"},
    {-414, "Table not found"},
    {-415, "Index out of range"},
    {-416, "Table index out of range"},
    {-417, "Bad Eed value"},
    {-418, "File write error"},
    {-420, "Invalid handle value"},
    {-421, "Null/Invalid parameter"},
    {-422, "Invalid drawing handle"},
    {-423, "Empty block"},
    {-424, "Api call error"},
    {-425, "Unsupported entity"},
    {-426, "Invalid text"},
    {-427, "Invalid text style index"},
    {-429, "Invalid dimension style handle"},
    {-433, "Table with this name already exists"},
    {-435, "Header data corrupted"},
    {-436, "Warning! Non-default treedepth value found"},
    {-437, "Invalid menu string found"},
    {-438, "Error reading the dwg object"},
    {-439, "Error reading Model space entties"},
    {-440, "Error reading Paper space entties"},
};

}  // namespace

CRweDrawingRegistry& RWE_Registry() {
  static CRweDrawingRegistry registry;
  return registry;
}

// The private heap is made first, so that it outlives the drawings the
// registry still holds when the library is unloaded.
CRweDrawingRegistry::CRweDrawingRegistry() { RWE_PrivateHeap(); }
CRweDrawingRegistry::~CRweDrawingRegistry() { Clear(); }

// Reuses the lowest free slot before extending the used range, so numbers are recycled. With slots
// 0 to 2 used and 1 removed, the next drawing gets 1 and count_ stays 3; the one after gets 3 and
// count_ becomes 4.
int32_t CRweDrawingRegistry::Add(CRweDrawing* d) {
  for (int32_t i = 0; i < count_; ++i)
    if (!slots_[i]) {
      slots_[i] = d;
      return i;
    }
  if (count_ >= kSlots) return -1;
  slots_[count_] = d;
  return count_++;
}

CRweDrawing* CRweDrawingRegistry::Get(int32_t number) const {
  return number >= 0 && number < count_ ? slots_[number] : nullptr;
}

// Only forgets the drawing: unlike Clear, it neither deletes the object nor resets the current
// drawing, so both stay with the caller. The entity index is dropped first, while the slot still
// holds the pointer that identifies it.
void CRweDrawingRegistry::Remove(int32_t number) {
  if (number < 0 || number >= count_) return;
  RWE_DropEntityIndex(slots_[number]);
  slots_[number] = nullptr;
}

void CRweDrawingRegistry::Clear() {
  for (int32_t i = 0; i < count_; ++i) {
    RWE_DropEntityIndex(slots_[i]);
    delete slots_[i];
    slots_[i] = nullptr;
  }
  count_ = 0;
  // The current drawing may be one of those just deleted, so the pointer to it must not survive.
  RWE_SetCurrentDrawing(nullptr);
}

// Returns string literals, so the result stays valid and must not be freed.
const char* CRweDrawingRegistry::ErrorText(int32_t code) {
  // The older build's one text of its own.
  if (code == RWE_NAME_EXISTS && RWE_OlderBuild()) return "Duplicate Table Name";
  for (const ErrorEntry& e : kErrors)
    if (e.code == code) return e.text;
  return "Unknown error code";
}

void CRweDrawingRegistry::ErrorText(int32_t code, char* buf, size_t size) {
  RWE_CopyTextToBuffer(buf, size, ErrorText(code));
}

void CRweDrawingRegistry::SetMessage(const char* text) {
  if (text) RWE_CopyTextToBuffer(message_, sizeof message_, text);
}

int32_t RWE_LastError() { return g_lastError; }
void RWE_SetLastError(int32_t code) { g_lastError = code; }

CRweDrawing* RWE_EnterDrawing(int32_t number) {
  CRweDrawing* d = RWE_Registry().Get(number);
  if (!d) {
    g_lastError = RWE_INVALID_DRAWING;
    return nullptr;
  }
  RWE_SetCurrentDrawing(d);
  return d;
}

// A zero code is stored too, so a successful call wipes the previous error. For example, -412
// leaves -412 as the last error and returns -1.
int32_t RWE_Result(int32_t code) {
  g_lastError = code;
  return code ? -1 : 0;
}

int32_t RWE_DllEntry(void* /*module*/, uint32_t reason, void* /*reserved*/) {
  if (reason == RWE_PROCESS_ATTACH) {
    RWE_PrivateHeap();
    g_progress = nullptr;
    g_abort = false;
  } else if (reason == RWE_PROCESS_DETACH) {
    RWE_DestroyWorkHeap();
  }
  return 1;
}

namespace {
// The loader's calls of the entry: when the library is loaded and unloaded.
__attribute__((constructor)) void RWE_OnLoad() { RWE_DllEntry(nullptr, RWE_PROCESS_ATTACH, nullptr); }
__attribute__((destructor)) void RWE_OnUnload() { RWE_DllEntry(nullptr, RWE_PROCESS_DETACH, nullptr); }
}  // namespace

RWE_PROGRESS_CALLBACK RWE_ProgressCallback() { return g_progress; }
RWE_ERROR_CALLBACK RWE_ErrorCallback() { return g_errorCallback; }
// Reads and clears in one atomic step, so each request is consumed once and one arriving between a
// separate read and clear cannot be lost.
bool RWE_TakeAbort() { return g_abort.exchange(false); }
void RWE_ClearAbort() { g_abort = false; }

// --- exports: errors and state -------------------------------------------

extern "C" {

int32_t CDBGetLastError(void) { return g_lastError; }

int32_t CDBGetLastErrorMsg(char* text, int16_t size) {
  if (!text) return -1;
  if (size <= 0) return -1;
  const char* m = RWE_Registry().Message();
  // A kept failure text wins over the table text, whatever the last error is now; the table is
  // used only once the message is empty.
  RWE_CopyTextToBuffer(text, static_cast<size_t>(size), m[0] ? m : CRweDrawingRegistry::ErrorText(g_lastError));
  return 0;
}

// Reports the error stored in the drawing itself, not the engine-wide last error, which changes
// here only for an unknown number.
int32_t CDBGetError(int32_t drawing, char* text, int16_t size) {
  CRweDrawing* d = RWE_Registry().Get(drawing);
  if (!d) {
    g_lastError = RWE_INVALID_DRAWING;
    return -1;
  }
  // The older build makes the drawing current, as its other calls do.
  if (RWE_OlderBuild()) RWE_SetCurrentDrawing(d);
  if (!text || size <= 0) return -1;
  CRweDrawingRegistry::ErrorText(d->error, text, static_cast<size_t>(size));
  return 0;
}

int32_t CDBGetErrorNumber(int32_t drawing) {
  CRweDrawing* d = RWE_Registry().Get(drawing);
  if (!d) {
    g_lastError = RWE_INVALID_DRAWING;
    return -1;
  }
  if (RWE_OlderBuild()) RWE_SetCurrentDrawing(d);
  return d->error;
}

int32_t CDBGetErrorMessage(int16_t code, char* text, int16_t size) {
  if (!text || size < 1) return -1;
  CRweDrawingRegistry::ErrorText(code, text, static_cast<size_t>(size));
  return 0;
}

int32_t CDBSetProgressCallback(RWE_PROGRESS_CALLBACK callback) {
  g_progress = callback;
  return 0;
}

int32_t CDBSetErrorCallback(RWE_ERROR_CALLBACK callback) {
  g_errorCallback = callback;
  return 0;
}

// Touches nothing but the atomic flag, which is what lets another thread call it; the read stops
// only when it takes the flag.
int32_t CDBAbortRead(void) {
  g_abort = true;
  return 0;
}

}  // extern "C"
