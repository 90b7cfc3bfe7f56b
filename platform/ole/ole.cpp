/*
 * Counts CoInitialize calls per thread; an extra CoUninitialize leaves zero unchanged.
 */
#include "platform/ole/ole.h"

namespace {
thread_local int g_count = 0;
}

HRESULT CoInitialize(void*) { return g_count++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (g_count > 0) --g_count;
}

int CoInitializeCount() { return g_count; }
