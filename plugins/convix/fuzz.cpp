#include "plugins/convix/fuzz.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "platform/kernel/paths.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/blocks.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dwg/texts.h"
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

// The bytes as a DWG drawing and as an FLX file, imported into the current
// plan: layers, line types, text styles, blocks and entities.
int FuzzDwg(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    const std::string windows = winpath::ToWindows(path);
    for (int flx : {0, 1}) {
      DXF_ConvertState.FlxFlag = flx;
      DXF_ConvertState.EntryMode = 0;
      DXF_ConvertState.PlacementObject = -1;
      if (flx) FLXinitInserts();
      if (DWGreadLayers(windows.c_str())) DWGimport(windows.c_str());
      DWGfreeLayers();
      if (flx) FLXfreeInserts();
    }
    DXF_ConvertState.FlxFlag = 0;
  });
  return 0;
}

// The bytes as the text of a TEXT and of an MTEXT record, drawn into the
// current plan with fonts found or made.
int FuzzDwgTexts(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  DWGmtextPlain(text.c_str());
  DWGtextCodes(text);
  DWGappendTextStyle(text.c_str());
  DWGentityOwner none;
  CDB_ENTITY r;
  std::memset(&r, 0, sizeof r);
  r.text.type = 7;
  r.text.value = &text[0];
  r.text.height = 100 + static_cast<double>(size % 7);
  r.text.width_factor = 1;
  r.text.halign = static_cast<int8_t>(size % 6);
  DWGreadText(&r, none);
  std::memset(&r, 0, sizeof r);
  r.mtext.type = 44;
  r.mtext.text = &text[0];
  r.mtext.height = 100;
  r.mtext.attachment = static_cast<int16_t>(size % 10);
  DWGreadMText(&r, none);
  DWGreleaseTextStyles();
  return 0;
}

}  // namespace convixfuzz
