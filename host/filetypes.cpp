#include "host/filetypes.h"

#include "core/api/shellsvc.h"
#include "core/classlib/app.h"
#include "platform/windows.h"

namespace host {

namespace {
using Reader = int (*)(char*, LONG, LONG, int);
using Writer = int (*)(char*, int);
}  // namespace

int RegisterDrawingTypes() {
  // The readers as g++ names them, int (char*, LONG, LONG, int), and the
  // writers, int (char*, int): Save As offers a type that has one.
  struct Type {
    const char *name, *pattern, *entry, *writer;
  } const types[] = {
      {"DXFﾌｧｲﾙ", "*.dxf", "_Z8DXF_mainPciii", nullptr},
      {"DWGﾌｧｲﾙ", "*.dwg", "_Z8DWG_mainPciii", "_Z11DWG_saveR12Pci"},
  };
  int registered = 0;
  for (LONG i = 0; i < App.CountDll(); ++i) {
    HINSTANCE module = App.Instance(i);
    if (!module) continue;
    for (const Type& t : types) {
      Reader reader = reinterpret_cast<Reader>(reinterpret_cast<void*>(GetProcAddress(module, t.entry)));
      if (!reader) continue;
      Writer writer =
          t.writer ? reinterpret_cast<Writer>(reinterpret_cast<void*>(GetProcAddress(module, t.writer))) : nullptr;
      CLI_RegisterFileType(const_cast<char*>(t.name), const_cast<char*>(t.pattern), reader, writer, 1);
      ++registered;
    }
    if (registered) break;
  }
  return registered;
}

}  // namespace host
