// A file-type plug-in: registers "*.xyz" with a reader and a writer, and
// exports a parts-placement entry too, so that two passes take it.
#include <cstring>
#include <string>

#include "core/api/shellsvc.h"

namespace {
// The mode starts at -1 because a real read can pass 0.
int g_readMode = -1, g_reads = 0, g_writes = 0;
long g_readFile = 0, g_readWindow = 0;
std::string g_readPath, g_writePath, g_dllName;

int ReadXyz(char* path, LONG fileId, LONG windowId, int mode) {
  ++g_reads;
  g_readMode = mode;
  g_readFile = fileId;
  g_readWindow = windowId;
  g_readPath = path ? path : "";
  char name[260] = {};
  // Asked while the read is running and copied to g_dllName, so XyzDllName can still report it
  // afterwards.
  CLI_DllGetFileName(name);
  g_dllName = name;
  return 0;
}

int WriteXyz(char* path, int) {
  ++g_writes;
  g_writePath = path ? path : "";
  // 0 counts as success: the save that calls this writer then returns 0 as well.
  return 0;
}
}  // namespace

void TKMD_FileTypeDef() {
  // Each run registers the type again, so loading the folder twice leaves two entries.
  CLI_RegisterFileType(const_cast<char*>("XYZ図面"), const_cast<char*>("*.xyz"), ReadXyz, WriteXyz, 0);
}
int EtcCadPartsPlace() { return 393; }

extern "C" int XyzReads() { return g_reads; }
extern "C" int XyzReadMode() { return g_readMode; }
extern "C" long XyzReadFile() { return g_readFile; }
extern "C" long XyzReadWindow() { return g_readWindow; }
// The pointer holds only until the next read assigns g_readPath.
extern "C" const char* XyzReadPath() { return g_readPath.c_str(); }
extern "C" const char* XyzDllName() { return g_dllName.c_str(); }
extern "C" int XyzWrites() { return g_writes; }
extern "C" const char* XyzWritePath() { return g_writePath.c_str(); }
