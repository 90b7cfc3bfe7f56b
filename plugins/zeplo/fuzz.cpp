/*
 * Runs the ZEPLO readers on arbitrary bytes handed over as a temporary file. One entry point takes
 * the path of an import, from loading through the layer scan to the records drawn into the current
 * plan; the other goes through the settings and the layer table. Both work on state the plugin
 * keeps globally, so each puts it back before it returns from its run.
 */
#include "plugins/zeplo/fuzz.h"

#include <filesystem>
#include <string>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "platform/kernel/paths.h"
#include "plugins/zeplo/zeplo.h"
#include "tools/fuzz/fuzz.h"

namespace zeplofuzz {

int FuzzZeplo(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    const std::string win = winpath::ToWindows(path);
    ZPL_File file;
    if (!ZPL_LoadFile(win.c_str(), file, nullptr)) return;
    ZPL_Import = ZPL_ImportState();
    // Mode 3 gathers the primitives in one part object, so that branch of the import is used too.
    ZPL_Import.mode = 3;
    // Records whose layer number has no node are dropped by the import, so each number found gets
    // one, named after itself.
    for (int n : ZPL_ScanLayers(file)) ZPL_Import.layers.push_back({std::to_string(n), n});
    ZPL_ReadFile(win.c_str(), CLI_GetCurPlan());
    ZPL_Import = ZPL_ImportState();
  });
  return 0;
}

// The bytes become every settings file of a folder of their own, and the
// layer table beside a drawing there.
int FuzzSettings(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    const std::string folder = path + ".d";
    std::error_code ec;
    // False also when the folder already exists; the run then ends without touching or removing
    // it.
    if (!std::filesystem::create_directory(folder, ec)) return;
    for (const char* name : {"ZEPLOCONV.COL", "ZEPLOCONV.LIN", "ZEPLOCONV.INI", "x.zetzl"})
      std::filesystem::copy_file(path, folder + "/" + name, ec);
    const std::string win = winpath::ToWindows(folder);
    ZPL_SetFolder(win.c_str());
    ZPL_ReadColours();
    ZPL_ReadLineTypes();
    ZPL_ReadTextMode();
    ZPL_ReadLayerTable(win + "\\x.zeplo");
    ZPL_SetFolder(nullptr);
    std::filesystem::remove_all(folder, ec);
  });
  return 0;
}

}  // namespace zeplofuzz
