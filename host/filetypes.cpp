#include "host/filetypes.h"

#include "core/api/shellsvc.h"
#include "core/classlib/app.h"
#include "platform/windows.h"

namespace host {

namespace {
using Reader = int (*)(char*, LONG, LONG, int);
using Writer = int (*)(char*, int);
using Saver = int (*)(char*);

// The converter's DXF export takes the path alone; Save As passes a second
// argument that no writer uses.
Saver g_dxfSave = nullptr;
int DxfWriter(char* path, int) { return g_dxfSave ? g_dxfSave(path) : 1; }
}  // namespace

int RegisterDrawingTypes() {
  // The readers as g++ names them, int (char*, LONG, LONG, int), and the
  // writers: the DXF export's int (char*) through the adapter above, the
  // DWG export's int (char*, int) as it is. Save As offers a type that has one.
  struct Type {
    const char *name, *pattern, *entry, *saver, *writer;
  } const types[] = {
      {"DXFﾌｧｲﾙ", "*.dxf", "_Z8DXF_mainPciii", "_Z8DXF_savePc", nullptr},
      {"DWGﾌｧｲﾙ", "*.dwg", "_Z8DWG_mainPciii", nullptr, "_Z11DWG_saveR12Pci"},
  };
  int registered = 0;
  for (LONG i = 0; i < App.CountDll(); ++i) {
    HINSTANCE module = App.Instance(i);
    if (!module) continue;
    for (const Type& t : types) {
      Reader reader = reinterpret_cast<Reader>(reinterpret_cast<void*>(GetProcAddress(module, t.entry)));
      if (!reader) continue;
      Saver saver =
          t.saver ? reinterpret_cast<Saver>(reinterpret_cast<void*>(GetProcAddress(module, t.saver))) : nullptr;
      if (saver) g_dxfSave = saver;
      Writer writer =
          t.writer ? reinterpret_cast<Writer>(reinterpret_cast<void*>(GetProcAddress(module, t.writer))) : nullptr;
      if (saver) writer = DxfWriter;
      CLI_RegisterFileType(const_cast<char*>(t.name), const_cast<char*>(t.pattern), reader, writer, 1);
      ++registered;
    }
    if (registered) break;
  }
  return registered;
}

}  // namespace host
