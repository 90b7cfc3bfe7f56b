// The 16-bit era's file transfers and byte-text functions that old code
// still calls: _lread and _lwrite on an HFILE (the value of a kernel file
// handle, as OpenFile and the class library's files give it), and lstr*A.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/kernel/files.h"

// The number of bytes read (0 at the end), or HFILE_ERROR as a UINT.
UINT _lread(HFILE file, LPVOID buffer, UINT bytes);
// The number written, or HFILE_ERROR as a UINT. A short count means the
// disk took no more.
UINT _lwrite(HFILE file, LPCSTR data, UINT bytes);
// The HFILE of a kernel handle, and back.
inline HFILE HandleToHfile(HANDLE h) { return static_cast<HFILE>(reinterpret_cast<intptr_t>(h)); }
inline HANDLE HfileToHandle(HFILE f) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(f)); }
namespace kernel {
// Starts what was written to the file toward the disk without waiting for
// it (a file written block by block and flushed at its end then waits there
// only for what it wrote last). FALSE for a value that is no open file.
// Defined with the files (files.cpp).
BOOL StartWriteOut(HFILE file);
}  // namespace kernel

// A null text counts as empty; copies and appends of a null source do nothing.
int lstrlenA(LPCSTR s);
LPSTR lstrcpyA(LPSTR dst, LPCSTR src);
LPSTR lstrcatA(LPSTR dst, LPCSTR src);
// Copies at most n - 1 bytes and terminates; never splits a double-byte character.
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int n);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
