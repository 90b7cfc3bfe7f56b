#include "engine/model/drawing.h"

#include <cstring>
#include <new>
#include <utility>

#include "engine/api/registry.h"
#include "engine/model/heap.h"

CRweDrawing* g_rweCurrentDrawing = nullptr;
void RWE_SetCurrentDrawing(CRweDrawing* d) { g_rweCurrentDrawing = d; }

void* CRweDrawing::operator new(size_t size) noexcept { return RWE_New(size); }
void CRweDrawing::operator delete(void* p) noexcept { RWE_Delete(p); }

CRweDrawing::CRweDrawing(const char* p, CRweDrawing* sharePool) {
  if (sharePool) {
    pool = sharePool->pool;
    sharesPool = 1;
  } else {
    pool = new CRwePool;
    if (pool && !pool->Valid()) {
      delete pool;
      pool = nullptr;
    }
  }
  size_t len = p ? std::strlen(p) : 0;
  path = static_cast<char*>(RWE_New(len + 1));
  if (path && p) std::memcpy(path, p, len + 1);
  // Pooled texts of the reader come from this drawing's pool (each copy
  // fills all its bytes).
  stream.SetTextAllocator(
      [](void* ctx, size_t n) -> char* {
        auto* pl = static_cast<CRwePool*>(ctx);
        return pl && n <= INT32_MAX ? static_cast<char*>(pl->AllocFilled(static_cast<int32_t>(n))) : nullptr;
      },
      pool);
  seed = 1;
  saveFlags = 0;
  hatchAdded = 0;
}

CRweDrawing::~CRweDrawing() {
  if (source) std::fclose(source);
  if (output) std::fclose(output);
  if (!sharesPool) delete pool;  // every entity, record, text and the map
  RWE_Delete(path);
  RWE_Delete(dimNames);
  if (g_rweCurrentDrawing == this) g_rweCurrentDrawing = nullptr;
}

bool CRweDrawing::MakeHandleMap() {
  if (handleMap) return true;
  if (!pool) return false;
  void* mem = pool->MapAlloc(sizeof(CRweHandleMap));
  if (!mem) return false;
  auto* m = new (mem) CRweHandleMap(pool);
  if (!m->Valid()) return false;
  handleMap = m;
  return true;
}

char* CRweDrawing::CopyText(const char* text) { return pool ? pool->CopyText(text) : nullptr; }

void CRweDrawing::ProgressTick() {
  if (RWE_TakeAbort()) throw CRweFailure("User break! Read Aborted!!");
  RWE_PROGRESS_CALLBACK cb = RWE_ProgressCallback();
  if (!cb) return;
  if (progressRead > progressTotal) progressTotal = progressRead + 100;
  if (progressStep && progressRead % progressStep == 0) cb(progressRead, progressTotal);
}

void CRweDrawing::ReadError(int32_t code, const char* text) {
  RWE_ERROR_CALLBACK cb = RWE_ErrorCallback();
  if (!cb) {
    if (text) throw CRweFailure(text);
    return;
  }
  if (cb(code) != 0) throw CRweFailure("User break! Aborted file reading");
}

int32_t CRweDrawing::TableIndexOfHandle(RWE_HANDLE h) const {
  // The block array first when its range holds the handle; then the tables
  // in their order. The first range that holds the handle decides: when no
  // record of it has the handle the answer is "out of range", whatever a
  // later table holds.
  if (blocks.count > 0) {
    RWE_HANDLE lo = blocks.records[0]->handle, hi = blocks.records[blocks.count - 1]->handle;
    if (lo > hi) std::swap(lo, hi);
    if (h >= lo && h <= hi) {
      int16_t i = blocks.IndexOfHandle(h);
      return i >= 0 ? int32_t(i) : int32_t(RWE_TABLE_INDEX_OUT_OF_RANGE);
    }
  }
  const CRweSymbolTable* tables[] = {&appids, &layers,    &ltypes, &ucss,       &views,
                                     &vports, &dimStyles, &styles, &mlineStyles};
  for (const CRweSymbolTable* t : tables) {
    if (t->count <= 0) continue;
    RWE_HANDLE lo = t->GetRecordHandle(0), hi = t->GetRecordHandle(t->count - 1);
    if (lo > hi) std::swap(lo, hi);
    if (h < lo || h > hi) continue;
    int16_t i = t->IndexOfHandle(h);
    return i >= 0 ? int32_t(i) : int32_t(RWE_TABLE_INDEX_OUT_OF_RANGE);
  }
  return RWE_TABLE_INDEX_OUT_OF_RANGE;
}
