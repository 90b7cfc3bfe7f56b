// A tiny plug-in for the kernel tests: entries in the forms the loader looks
// up, an exported variable, and its own resources.
#include <cstring>

int PluginCalls = 0;

void TKMD_FileTypeDef() { ++PluginCalls; }
int TKMD_CustmInit(int fileId, int windowId) { return fileId * 100 + windowId; }
int TKMD_CustmHiddenMode(int hand) { return hand + 1; }
int PluginCountChars(const char* a, const char* b) { return static_cast<int>(std::strlen(a) + std::strlen(b)); }
extern "C" int PluginPlainEntry() { return 42; }
