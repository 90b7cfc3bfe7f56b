// IMM32 stand-in: input contexts that keep the open and conversion state the
// program sets and reads. Headless there is no input method behind them; a
// visible presenter turns the screen's input method on and off with the open
// status, and what it commits comes to the focus as WM_IME_CHAR (Shift-JIS).
#pragma once

#include "platform/base/wintypes.h"

#define IME_CMODE_ALPHANUMERIC 0x0000u
#define IME_CMODE_NATIVE 0x0001u
#define IME_CMODE_CHINESE IME_CMODE_NATIVE
#define IME_CMODE_HANGUL IME_CMODE_NATIVE
#define IME_CMODE_JAPANESE IME_CMODE_NATIVE
#define IME_CMODE_KATAKANA 0x0002u
#define IME_CMODE_LANGUAGE 0x0003u
#define IME_CMODE_FULLSHAPE 0x0008u
#define IME_CMODE_ROMAN 0x0010u
#define IME_CMODE_CHARCODE 0x0020u
#define IME_CMODE_HANJACONVERT 0x0040u
#define IME_CMODE_SOFTKBD 0x0080u
#define IME_CMODE_NOCONVERSION 0x0100u
#define IME_CMODE_EUDC 0x0200u
#define IME_CMODE_SYMBOL 0x0400u
#define IME_CMODE_FIXED 0x0800u

#define IME_SMODE_NONE 0x0000u
#define IME_SMODE_PLAURALCLAUSE 0x0001u
#define IME_SMODE_SINGLECONVERT 0x0002u
#define IME_SMODE_AUTOMATIC 0x0004u
#define IME_SMODE_PHRASEPREDICT 0x0008u
#define IME_SMODE_CONVERSATION 0x0010u

// WM_IME_NOTIFY codes sent to the focus window as the state changes.
#define IMN_SETCONVERSIONMODE 0x0006
#define IMN_SETSENTENCEMODE 0x0007
#define IMN_SETOPENSTATUS 0x0008

// The context of a window: its own when one was associated, else the shared
// default context (as the thread's default input context of Win32).
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);
HIMC ImmCreateContext();
BOOL ImmDestroyContext(HIMC himc);
HIMC ImmAssociateContext(HWND hwnd, HIMC himc);
BOOL ImmGetOpenStatus(HIMC himc);
BOOL ImmSetOpenStatus(HIMC himc, BOOL open);
BOOL ImmGetConversionStatus(HIMC himc, LPDWORD conversion, LPDWORD sentence);
BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD sentence);
