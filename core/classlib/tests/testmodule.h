// Shared setup of the control tests: the test program itself as the
// application's module (so its dialog resources are found), and a pump that
// runs every queued message.
#pragma once

#include "core/classlib/app.h"
#include "platform/kernel/module.h"
#include "platform/user/user.h"

// Makes the test program the application's module for one scope.
struct UseTestModule {
  UseTestModule() : saved(App.Instance()) { App.Instance(GetModuleHandleA(nullptr)); }
  ~UseTestModule() { App.Instance(saved); }
  HINSTANCE saved;
};

// Runs every queued message.
inline void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}
