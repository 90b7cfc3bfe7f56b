// The component library's start and end on a thread. There are no other
// programs' objects here; what stays is the rule that a thread initialises
// it once: a second CoInitialize on the same thread answers S_FALSE (it was
// already initialised) and needs its own CoUninitialize.
#pragma once

#include "platform/base/wintypes.h"

typedef LONG HRESULT;
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// How many initialisations of this thread are not yet undone.
int CoInitializeCount();
