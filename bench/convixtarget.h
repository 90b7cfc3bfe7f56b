// What the converter's benchmarks share: a project with a window and one
// plan, made current, which an export writes or into which a drawing is
// imported (and the same prims inserted), whether a file made once is
// there, and the bare output walk an export is measured against.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "plugins/convix/convix.h"

namespace benchconvix {

inline bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

// A new project with a window and one plan of that name, made current;
// the exports write it, the imports read into it.
struct Project {
  LONG file = 0, window = 0;
  short plan = 0;
  explicit Project(const char* planName) {
    file = FileWindowList.InsertFile();
    FileWindowList.SetCurFile(file);
    CurFile->InsertObject(0);
    CAD_PlanRec p{};
    std::strncpy(p.Name, planName, sizeof p.Name - 1);
    plan = static_cast<short>(CurFile->InsertPlan(&p, -1));
    window = FileWindowList.InsertWindow(file);
    FileWindowList.SetCurWindow(window);
    CurWindow->UpdateLayers(CurFile, 1);
    CLI_SetCurProject(window);
    CLI_SetCurPlan(plan);
  }
  ~Project() {
    FileWindowList.DeleteWindow(window);
    FileWindowList.DeleteFile(file);
  }
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;
};

// The project an import goes into. Its colours 1 to 8 are the eight
// corners of the colour cube.
struct Target : Project {
  explicit Target(const char* planName) : Project(planName) {
    for (short id = 1; id <= 8; ++id) {
      CAD_ColorStruct c{};
      c.Id = id;
      c.Red = static_cast<int16_t>(id & 1 ? 255 : 0);
      c.Green = static_cast<int16_t>(id & 2 ? 255 : 0);
      c.Blue = static_cast<int16_t>(id & 4 ? 255 : 0);
      CLI_SetColor(&c, -1L);
    }
  }

  // The conversion state of an open (mode 0) import into this plan at 1/100.
  void Aim(double paperWidth, double paperLength) const {
    DXF_ConvertState.TargetProject = static_cast<int32_t>(file);
    DXF_ConvertState.TargetWindow = static_cast<int32_t>(window);
    DXF_ConvertState.TargetPlan = plan;
    DXF_ConvertState.EntryMode = 0;
    DXF_ConvertState.FlxFlag = 0;
    DXF_ConvertState.PlacementObject = -1;
    DXF_ConvertState.Scale = 100;
    DXF_ConvertState.PaperWidth = paperWidth;
    DXF_ConvertState.PaperLength = paperLength;
  }
};

// The output walk of a writer, nothing written: the current project's
// drawing origin, every prim drawn into its elements and read back. The DXF
// writer asks each prim's layer, colour, line style, object type and font,
// then its elements and every text; the DWG export asks the layer, colour
// and line style, and the font and text at each text, the object type at
// each object's start. The elements read are counted, and the hatchings
// (code 18) where asked.
enum class Walk { kDxf, kDwg };

inline void OutputWalk(Walk kind, long* elements, long* hatchings = nullptr) {
  long n = 0, h = 0;
  CLI_SetCurProject(0);
  short paper = 0, orientation = 0;
  double width = 0, length = 0, scale = 0;
  CLI_GetDrawing(&paper, &width, &length, &orientation, &scale);
  if (CLI_StartOutputPrim() == 0) {
    CLI_OutputOrigin(-(width / 2 * scale), -(length / 2 * scale));
    double v[8];
    char type[64];
    for (LONG prim; (prim = CLI_GetOutputPrim()) >= 0;) {
      if (CLI_StartOutputPrimData(prim) != 0) continue;
      CLI_GetOutputPrimLayer();
      CLI_GetOutputPrimColor();
      CLI_GetOutputPrimLStyle();
      if (kind == Walk::kDxf) {
        type[0] = '\0';
        CLI_GetOutputObjectType(type);
        CLI_GetOutputPrimFont();
      }
      for (short k; (k = CLI_GetOutputPrimData(v)) > 0;) {
        ++n;
        if (k == 5) {
          CLI_GetOutputPrimText();
          if (kind == Walk::kDwg) CLI_GetOutputPrimFont();
        }
        if (k == 16 && kind == Walk::kDwg) CLI_GetOutputObjectType(type);
        if (k == 18) ++h;
      }
    }
    CLI_OutputOrigin(0, 0);
  }
  *elements = n;
  if (hatchings) *hatchings = h;
}

}  // namespace benchconvix
