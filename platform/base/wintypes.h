// Base types of the platform stand-in: the widths that the 32-bit Windows
// build gave them, so stored layouts and arithmetic keep their meaning on a
// 64-bit build. Handles and pointers keep their native size.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because plain long is 64 bits wide on LP64 systems, which would double the size
// of POINT and RECT.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef uint32_t COLORREF;
typedef uint16_t ATOM;

typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;

// Message parameters are pointer-sized, as on 64-bit Windows.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

typedef void* HANDLE;
// Gives each handle its own pointer type, so passing an HPEN where an HBRUSH is expected fails to
// compile. The struct only supplies that type; handle values are opaque and must not be
// dereferenced.
#define TEKUMA_DECLARE_HANDLE(name) \
  struct name##__ {                 \
    int unused;                     \
  };                                \
  typedef struct name##__* name
TEKUMA_DECLARE_HANDLE(HWND);
TEKUMA_DECLARE_HANDLE(HINSTANCE);
TEKUMA_DECLARE_HANDLE(HDC);
TEKUMA_DECLARE_HANDLE(HMENU);
TEKUMA_DECLARE_HANDLE(HACCEL);
TEKUMA_DECLARE_HANDLE(HICON);
TEKUMA_DECLARE_HANDLE(HKEY);
TEKUMA_DECLARE_HANDLE(HRSRC);
TEKUMA_DECLARE_HANDLE(HDROP);
TEKUMA_DECLARE_HANDLE(HIMC);
TEKUMA_DECLARE_HANDLE(HMETAFILE);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
// As a void pointer it accepts any of the handle types implicitly, but in C++ going back to one,
// such as HBITMAP, takes a cast.
typedef HANDLE HGDIOBJ;
TEKUMA_DECLARE_HANDLE(HPEN);
TEKUMA_DECLARE_HANDLE(HBRUSH);
TEKUMA_DECLARE_HANDLE(HFONT);
TEKUMA_DECLARE_HANDLE(HBITMAP);
TEKUMA_DECLARE_HANDLE(HRGN);
TEKUMA_DECLARE_HANDLE(HPALETTE);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#define WINAPI
#define CALLBACK
#define APIENTRY
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
// Right and bottom are exclusive, as Win32 has them.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct POINTS {
  SHORT x;
  SHORT y;
};
typedef POINT* LPPOINT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef SIZE* LPSIZE;

// Two 32-bit halves need only 4-byte alignment; widen the high half to 64 bits before shifting it
// when joining them.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// Placeholder signature: cast to the function's real type before calling.
typedef intptr_t (*FARPROC)();

// The result is unsigned: a packed coordinate of -5 comes back as 65531 until cast to SHORT.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((uintptr_t)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((uintptr_t)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The DWORD step stops sign extension: MAKELPARAM(0, 0xFFFF) gives 0xFFFF0000, with the upper half
// of a 64-bit LPARAM left zero.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// Carries a 16-bit number in a pointer, so test with IS_INTRESOURCE before reading it as a string.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// Null passes this test too, as number 0.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
