// Global and local memory: the Win32 allocation family over the plain heap.
//
// Fixed blocks (GMEM_FIXED) are their own handle, as on Win32: the handle is
// the address. Movable blocks get handle values from a counter that never
// repeats, so a stale handle can never name a later block; their values are
// never 16-byte aligned, so they are never taken for a heap address.
// Memory never actually moves while locked; GlobalReAlloc may move it.
#pragma once

#include <cstddef>

#include "platform/base/wintypes.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_DDESHARE 0x2000u
#define GMEM_SHARE 0x2000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_INVALID_HANDLE 0x8000u
#define GMEM_LOCKCOUNT 0x00FFu

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LMEM_MODIFY 0x0080u
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_INVALID_HANDLE 0x8000u

// Returns the handle (fixed: the address), or null when the memory cannot be
// had. A size of 0 gives a valid block of no bytes.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Resizes; with GMEM_ZEROINIT the added bytes are zero. A locked movable
// block or a fixed block moves only when GMEM_MOVEABLE is given. Null on
// failure, the block then unchanged. The handle of a movable block stays.
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
// Address of the block (movable: lock count plus one); null for a bad handle.
LPVOID GlobalLock(HGLOBAL mem);
// Lock count minus one; non-zero while the block is still locked.
BOOL GlobalUnlock(HGLOBAL mem);
// Null when freed; the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);
// The handle of the block at this address (as GlobalLock gave it).
HGLOBAL GlobalHandle(LPCVOID address);
// Lock count in the low byte; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL mem);

HLOCAL LocalAlloc(UINT flags, size_t bytes);
HLOCAL LocalReAlloc(HLOCAL mem, size_t bytes, UINT flags);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
HLOCAL LocalFree(HLOCAL mem);
size_t LocalSize(HLOCAL mem);
HLOCAL LocalHandle(LPCVOID address);

// Test hooks for exhausted memory.
namespace memfault {

// After `skip` more successful allocations, the next `count` allocations
// (GlobalAlloc, LocalAlloc and growing reallocations) fail.
void FailAfter(int skip, int count);
inline void FailNext(int count) { FailAfter(0, count); }
// Largest single block that can be had (default 2 GB less one byte, as the
// 32-bit program could never get more).
void SetLimit(size_t bytes);
// Back to no failures and the default limit.
void Reset();
// Blocks and bytes held now (global and local together).
size_t LiveBlocks();
size_t LiveBytes();
// Allocations that failed since the last Reset.
size_t FailedCount();

}  // namespace memfault
