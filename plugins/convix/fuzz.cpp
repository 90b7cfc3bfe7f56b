#include "plugins/convix/fuzz.h"

#include <filesystem>
#include <string>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "platform/kernel/paths.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/maps.h"
#include "tools/fuzz/fuzz.h"

namespace convixfuzz {

int FuzzDxf(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    DXF_ConvertState.SourcePath = winpath::ToWindows(path);
    DXF_ConvertState.EntryMode = 2;
    DXF_ConvertState.PlacementObject = -1;
    DXF_RunRead();
  });
  return 0;
}

// The bytes become every map and option file of a folder of their own.
int FuzzMaps(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    const std::string folder = path + ".d";
    std::error_code ec;
    if (!std::filesystem::create_directory(folder, ec)) return;
    for (const char* name : {"DXFCONV.COL", "OKMDCONV.COL", "DWGCONV.COL", "FLXCONV.COL", "DXFCONV.LIN",
                             "DWGCONV.LIN", "DXFCONV.FNT", "DXFCONV.INI", "DWGCONV.INI", "DXF.FNT"})
      std::filesystem::copy_file(path, folder + "/" + name, ec);
    CVX_SetFolder(winpath::ToWindows(folder).c_str());
    for (int kind : {1, 2}) {
      DXF_SetLinkKind(kind);
      DXF_LoadColorMap();
      DXF_LoadLineTypeNames();
      DXF_ReleaseLineTypeNames();
      DXF_LoadOptions(kind == 1 ? 1 : 0);
      int n = 0;
      DXF_FindReplaceCode("%%d", &n);
      DXF_ReleaseOptions();
      DXF_LoadFontNames(kind);
      DXF_ReleaseFontNames();
      DXF_LoadFontList();
      DXF_ReleaseFontList();
    }
    for (int flx : {0, 1}) {
      DXF_ConvertState.FlxFlag = flx;
      DWGbuildColorIndex();
      DWGcolorFromNumber(3);
      DWGreleaseColorIndex();
      DWGreleaseColorMap();
      DWGloadLineTypeNames();
      DWGreleaseLineTypeNames();
    }
    CVX_SetFolder(nullptr);
    std::filesystem::remove_all(folder, ec);
  });
  return 0;
}

// The bytes as the layer table of a drawing of every form, read, written
// back and read again, and as a DWG drawing whose layers are asked for.
int FuzzLayerTables(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    const std::string windows = winpath::ToWindows(path);
    std::error_code ec;
    for (const char* end : {"kml", "opl", "dtl", "fxl"})
      std::filesystem::copy_file(path, path + "." + end, std::filesystem::copy_options::overwrite_existing, ec);
    for (int kind : {1, 2}) {
      DXF_SetLinkKind(kind);
      DXF_ReadLayerTable((windows + (kind == 2 ? ".kml" : ".opl")).c_str());
      DXF_ConvertState.SourcePath = windows + ".dxf";
      DXF_WriteLayerTable(DXF_GetLayerTable());
      DXF_ReleaseLayerTable();
    }
    for (int flx : {0, 1}) {
      DXF_ConvertState.FlxFlag = flx;
      DWGreadLayerTable((windows + ".dwg").c_str());
      DWGwriteLayerTable((windows + ".dwg").c_str(), DWGgetLayerTable());
      DWGreleaseLayerTable();
    }
    DXF_ConvertState.FlxFlag = 0;
    DWGreadLayers(windows.c_str());
    DWGfreeLayers();
    for (const char* end : {"kml", "opl", "dtl", "fxl"}) std::filesystem::remove(path + "." + end, ec);
  });
  return 0;
}

}  // namespace convixfuzz
