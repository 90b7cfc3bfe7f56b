// What the DXF reader and writer share inside the engine: the current read
// (the drawing being read, its token reader) and the current write (the
// output buffer, the target version, the space marker), and the section
// readers and writers that the entry points call.
//
// One read or write runs at a time (the engine's calls run on one thread);
// the virtual ReadDxf/WriteDxf operations of entities and records take no
// arguments and reach the read or write through RWE_DxfIn / RWE_DxfOut.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dxf/bitreader.h"
#include "engine/dxf/bitwriter.h"
#include "engine/dxf/dxf_codes.h"
#include "engine/model/drawing.h"

// The token reader of the drawing being read (the current drawing's stream).
inline CRweBitReader& RWE_DxfIn() { return RWE_CurrentDrawing()->stream; }

// The write under way.
struct RWE_DxfWrite {
  CRweDrawing* drawing = nullptr;
  CRweBitWriter out;
  int32_t target = 13;  // 13, 14 or 15; binary output has the same content
  int16_t space = 0;    // 1 model space, 2 paper space, 0 a block
  // The layer and linetype names of record handles, as NameOfHandle gives
  // them (the first record of a handle), made once per write: every entity
  // writes both. A linetype's flag tells that it is "BYLAYER" (case
  // ignored), whose name entities leave out.
  struct Name {
    const char* name;
    bool byLayer;
  };
  // A small open-addressed table of handles (a power of two in size, at
  // most half full); the handle 0 is kept apart.
  struct NameIndex {
    struct Slot {
      RWE_HANDLE handle;
      Name name;
      bool used;
    };
    std::vector<Slot> slots;
    Name zero{nullptr, false};
    bool hasZero = false;
    uint32_t mask = 0;
    bool empty() const { return slots.empty() && !hasZero; }
    void Reset(int32_t count) {
      uint32_t n = 16;
      while (n < uint32_t(count) * 2 + 2) n *= 2;
      slots.assign(n, Slot{0, {nullptr, false}, false});
      mask = n - 1;
      hasZero = false;
    }
    uint32_t At(RWE_HANDLE h) const { return uint32_t((h * 0x9E3779B97F4A7C15ULL) >> 40) & mask; }
    // The first record of a handle wins, as in the table's own search.
    void Add(RWE_HANDLE h, Name n) {
      if (h == 0) {
        if (!hasZero) zero = n, hasZero = true;
        return;
      }
      for (uint32_t i = At(h);; i = (i + 1) & mask) {
        if (!slots[i].used) {
          slots[i] = Slot{h, n, true};
          return;
        }
        if (slots[i].handle == h) return;
      }
    }
    const Name* Find(RWE_HANDLE h) const {
      if (h == 0) return hasZero ? &zero : nullptr;
      if (slots.empty()) return nullptr;
      for (uint32_t i = At(h);; i = (i + 1) & mask) {
        if (!slots[i].used) return nullptr;
        if (slots[i].handle == h) return &slots[i].name;
      }
    }
  };
  NameIndex layerNames, ltypeNames;
  // The text style an entity names last, with the name it writes (null for
  // none or "STANDARD"): texts mostly name one style after another.
  struct StyleMemo {
    RWE_HANDLE handle;
    const char* name;
    bool valid;
  } lastStyle{0, nullptr, false};
  void IndexNames();
  const char* LayerName(RWE_HANDLE h) const {
    if (layerNames.empty()) return drawing->layers.NameOfHandle(h);
    const Name* n = layerNames.Find(h);
    return n ? n->name : nullptr;
  }
  // The linetype name an entity writes, or null (none, or by layer).
  const char* LtypeName(RWE_HANDLE h) const {
    if (ltypeNames.empty()) {
      const char* n = drawing->ltypes.NameOfHandle(h);
      return n && RWE_StrCmpNoCase(n, "BYLAYER") != 0 ? n : nullptr;
    }
    const Name* n = ltypeNames.Find(h);
    return !n || n->byLayer ? nullptr : n->name;
  }
  bool R2000() const { return target == 15; }
  bool R14Up() const { return target == 14 || target == 15; }
};
extern RWE_DxfWrite g_rweDxfWrite;
inline RWE_DxfWrite& RWE_DxfOut() { return g_rweDxfWrite; }

// --- reading ---
// Header section: entered after the section name; the code after it.
int RWE_DxfReadHeader(CRweDrawing* d);
int RWE_DxfReadClasses(CRweDrawing* d);
int RWE_DxfReadTables(CRweDrawing* d);
int RWE_DxfReadBlocks(CRweDrawing* d);
int RWE_DxfReadEntities(CRweDrawing* d, CRweBlockRecord* target, CRweBlockRecord* paper);
int RWE_DxfReadObjects(CRweDrawing* d);
// Enters a handle read from the file into the drawing's handle map.
void RWE_DxfEnterHandle(RWE_HANDLE h);
// A new handle, failing the read when the map has no room.
RWE_HANDLE RWE_DxfNewHandle();
// The handle of the linetype named "ByLayer" (0 when none).
RWE_HANDLE RWE_DxfByLayerHandle();
// A count that the file gives, checked against what the rest of the file
// can hold (each item at least minBytes): a hostile count fails the read
// with "Invalid dxf file" instead of taking memory.
int32_t RWE_DxfCheckCount(int64_t count, int minBytes);
// Pool memory for count items of size bytes, zero-filled; fails the read
// when refused, or when the counts of the file together would take more
// than a few times the file's size.
void* RWE_DxfAlloc(int64_t count, size_t size);
void RWE_DxfAllocReset();
// Forgets the record names the entity readers looked up (a new read).
void RWE_DxfEntityReadReset();
// One group of extended data (codes 1000 to 1071) for the object the
// drawing's cursor is set to.
void RWE_DxfReadEed(int code);
// Binds the blocks of extended data read before their application's record
// (registering applications the file never gave); at the end of a read.
void RWE_DxfBindPendingApps();
// The value of the current group as a pooled text.
char* RWE_DxfString();

// --- writing ---
void RWE_DxfWriteHeader(RWE_DxfWrite& w);
void RWE_DxfWriteClasses(RWE_DxfWrite& w);
void RWE_DxfWriteTables(RWE_DxfWrite& w);
void RWE_DxfWriteBlocks(RWE_DxfWrite& w);
void RWE_DxfWriteEntities(RWE_DxfWrite& w);
void RWE_DxfWriteObjects(RWE_DxfWrite& w);
// The extended data of a table record (or another object), application by
// application, after its own groups.
void RWE_DxfWriteEed(CRweObject* o);
// Every entity of a block record's chain, in order.
void RWE_DxfWriteEntityList(const CRweBlockRecord& r);
