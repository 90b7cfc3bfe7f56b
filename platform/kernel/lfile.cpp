// _lread, _lwrite and lstr*A over the kernel's files and the CP932 helper.
#include "platform/kernel/lfile.h"

#include <cstring>

#include "platform/base/sjis.h"

UINT _lread(HFILE file, LPVOID buffer, UINT bytes) {
  DWORD got = 0;
  if (file == HFILE_ERROR || !ReadFile(HfileToHandle(file), buffer, bytes, &got, nullptr))
    return static_cast<UINT>(HFILE_ERROR);
  return got;
}

UINT _lwrite(HFILE file, LPCSTR data, UINT bytes) {
  DWORD put = 0;
  if (file == HFILE_ERROR) return static_cast<UINT>(HFILE_ERROR);
  // A failed write that still moved some bytes reports them: if 100 of 512 went out before the
  // failure, the result is 100, and HFILE_ERROR is kept for nothing written.
  if (!WriteFile(HfileToHandle(file), data, bytes, &put, nullptr) && put == 0) return static_cast<UINT>(HFILE_ERROR);
  return put;
}

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (src) std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  // Both lengths are taken before any byte moves, and memmove allows overlap, so appending a text
  // to itself works when dst has the room.
  if (src) std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
  return dst;
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int n) {
  if (!dst || n <= 0) return dst;
  sjis::CopyBounded(dst, static_cast<size_t>(n), src ? src : "");
  return dst;
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
  int r = std::strcmp(a ? a : "", b ? b : "");
  // strcmp promises only the sign of its result, so it is folded to exactly -1, 0 or 1.
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  int r = sjis::CompareNoCase(a ? a : "", b ? b : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
