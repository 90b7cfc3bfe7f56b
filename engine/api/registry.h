// The engine-wide state behind the C interface: the registry of open
// drawings, the last error, the failure text of the last thrown read
// failure, the callbacks and the abort flag; and the steps every export
// takes (find the drawing and make it current, then store the work's result
// as the last error).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/kadrix40.h"

class CRweDrawing;

class CRweDrawingRegistry {
 public:
  static constexpr int32_t kSlots = 100;

  CRweDrawingRegistry();
  ~CRweDrawingRegistry();

  // The slot index for the drawing, -1 when all slots are taken.
  int32_t Add(CRweDrawing* d);
  // The drawing of a slot, null for a number out of range or a free slot.
  CRweDrawing* Get(int32_t number) const;
  // Clears the slot (the count does not shrink).
  void Remove(int32_t number);
  int32_t Count() const { return count_; }
  // Destroys every drawing (unload, and the test fixtures).
  void Clear();

  // The table text of a code ("Unknown error code" for a code without an
  // entry), copied into buf and always terminated.
  static void ErrorText(int32_t code, char* buf, size_t size);
  static const char* ErrorText(int32_t code);

  // Keeps the text of a thrown failure (up to 511 characters); null leaves
  // the kept text alone.
  void SetMessage(const char* text);
  const char* Message() const { return message_; }
  void ClearMessage() { message_[0] = '\0'; }

 private:
  CRweDrawing* slots_[kSlots] = {};
  int32_t count_ = 0;
  char message_[512] = {};
};

CRweDrawingRegistry& RWE_Registry();

// Whether this is the older build (libkadrix40r14.so): each library links
// one of engine/builds/newer.cpp and older.cpp beside the shared objects.
bool RWE_OlderBuild();

int32_t RWE_LastError();
void RWE_SetLastError(int32_t code);

// Steps 1 and 2 of a call: the drawing of the number, made current; null
// with the last error -422 when the number names none.
CRweDrawing* RWE_EnterDrawing(int32_t number);
// Step 4: the code becomes the last error; -1 when it is non-zero, else 0.
int32_t RWE_Result(int32_t code);

// The library's entry point, with the loader's reasons: at load the
// private heap is made and the progress callback and abort flag cleared; at
// unload the work heap of an unfinished read or write is destroyed (the
// private heap goes with its own static destructor, after the drawings the
// registry still holds). Other reasons do nothing. Always 1.
constexpr uint32_t RWE_PROCESS_DETACH = 0, RWE_PROCESS_ATTACH = 1;
int32_t RWE_DllEntry(void* module, uint32_t reason, void* reserved);

RWE_PROGRESS_CALLBACK RWE_ProgressCallback();
RWE_ERROR_CALLBACK RWE_ErrorCallback();
// The abort flag (set from any thread by CDBAbortRead).
bool RWE_TakeAbort();
void RWE_ClearAbort();
