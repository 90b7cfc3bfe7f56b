/*
 * Keeps input contexts as small records of open, conversion and sentence state, found by handle
 * value. A window gets its context from the associated map or, without an entry there, the shared
 * one that Default makes on first use. The setters store the new state first and then notify the
 * focus window, so a handler that reads it back sees the new values.
 */
#include "platform/user/imm.h"

#include <map>

#include "platform/user/internal.h"
#include "platform/user/presenter.h"

namespace {

struct Context {
  BOOL open = FALSE;
  // A Japanese input method starts in hiragana with roman input.
  DWORD conversion = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
  DWORD sentence = IME_SMODE_PHRASEPREDICT;
};

struct ImmState {
  std::map<uintptr_t, Context> contexts;
  // A null entry is not the same as no entry: it leaves the window without a context, while a
  // missing one means the default.
  std::map<uintptr_t, HIMC> associated;  // window -> context (null: none)
  HIMC defaultContext = nullptr;
};

ImmState& M() {
  static ImmState* s = new ImmState;
  return *s;
}

Context* Get(HIMC himc) {
  auto it = M().contexts.find(reinterpret_cast<uintptr_t>(himc));
  return it == M().contexts.end() ? nullptr : &it->second;
}

HIMC Default() {
  ImmState& s = M();
  if (!s.defaultContext) s.defaultContext = ImmCreateContext();
  return s.defaultContext;
}

void Notify(WPARAM code) {
  if (HWND f = GetFocus()) SendMessageA(f, WM_IME_NOTIFY, code, 0);
}

}  // namespace

HIMC ImmCreateContext() {
  HIMC h = reinterpret_cast<HIMC>(userimpl::NewHandleValue());
  M().contexts.emplace(reinterpret_cast<uintptr_t>(h), Context{});
  return h;
}

BOOL ImmDestroyContext(HIMC himc) {
  // The default context is refused because every window without an entry relies on it.
  if (!Get(himc) || himc == M().defaultContext) return FALSE;
  M().contexts.erase(reinterpret_cast<uintptr_t>(himc));
  // These windows keep a null entry and do not fall back to the default context.
  for (auto& a : M().associated)
    if (a.second == himc) a.second = nullptr;
  return TRUE;
}

HIMC ImmGetContext(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  auto it = M().associated.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it != M().associated.end()) return it->second;
  return Default();
}

BOOL ImmReleaseContext(HWND hwnd, HIMC himc) { return IsWindow(hwnd) && Get(himc) ? TRUE : FALSE; }

HIMC ImmAssociateContext(HWND hwnd, HIMC himc) {
  if (!IsWindow(hwnd)) return nullptr;
  // Read before the change; a window without an entry yields the default context, which can be
  // passed back later.
  HIMC old = ImmGetContext(hwnd);
  M().associated[reinterpret_cast<uintptr_t>(hwnd)] = himc;
  return old;
}

BOOL ImmGetOpenStatus(HIMC himc) {
  Context* c = Get(himc);
  return c ? c->open : FALSE;
}

BOOL ImmSetOpenStatus(HIMC himc, BOOL open) {
  Context* c = Get(himc);
  if (!c) return FALSE;
  // Made 0 or 1 first, so that 5 after TRUE is no change and notifies nobody.
  BOOL now = open ? TRUE : FALSE;
  if (c->open != now) {
    c->open = now;
    present::Current().InputMethod(now != FALSE);
    Notify(IMN_SETOPENSTATUS);
  }
  return TRUE;
}

BOOL ImmGetConversionStatus(HIMC himc, LPDWORD conversion, LPDWORD sentence) {
  Context* c = Get(himc);
  if (!c) return FALSE;
  if (conversion) *conversion = c->conversion;
  if (sentence) *sentence = c->sentence;
  return TRUE;
}

BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD sentence) {
  Context* c = Get(himc);
  if (!c) return FALSE;
  // Both comparisons come before the stores, and both stores before the first message, which may
  // run code that reads either value.
  bool convChanged = c->conversion != conversion, sentChanged = c->sentence != sentence;
  c->conversion = conversion;
  c->sentence = sentence;
  if (convChanged) Notify(IMN_SETCONVERSIONMODE);
  if (sentChanged) Notify(IMN_SETSENTENCEMODE);
  return TRUE;
}
