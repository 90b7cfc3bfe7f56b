// A plug-in with add-on hooks: it counts the calls and answers the close
// question with a value the test sets.
#include <map>
#include <string>

namespace {
std::map<std::string, int> g_calls;
int g_lastFile = -1, g_lastWindow = -1;
int g_queryClose = 0;
}  // namespace

void TKMD_FileTypeDef() {}

int TKMD_CustmInit(int, int) { return ++g_calls["Init"]; }
int TKMD_CustmInit() { return ++g_calls["InitPlain"]; }
int TKMD_CustmLoad(int file, int window) {
  g_lastFile = file;
  g_lastWindow = window;
  return ++g_calls["Load"];
}
int TKMD_CustmSave(int, int) { return ++g_calls["Save"]; }
int TKMD_CustmQueryClose(int, int) {
  ++g_calls["QueryClose"];
  return g_queryClose;
}
int TKMD_CustmHiddenMode(int hand) { return 40 + hand; }
// The start-up's and the close's hooks, noted in the order they come.
std::string g_order;
int TKMD_CustmInit2() { return g_order += "Init2;", 1; }
int TKMD_CustmQueryExit() { return g_order += "QueryExit;", 0; }
int TKMD_CustmTerm() { return g_order += "Term;", 1; }
extern "C" const char* HookOrder() { return g_order.c_str(); }
int TKMD_CustmUserMessage(int value) {
  g_calls["UserMessage"] += value;
  return 1;
}

extern "C" int HookCalls(const char* name) { return g_calls[name]; }
extern "C" int HookLastFile() { return g_lastFile; }
extern "C" int HookLastWindow() { return g_lastWindow; }
extern "C" void HookSetQueryClose(int answer) { g_queryClose = answer; }
