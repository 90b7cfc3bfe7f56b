// The size dialogs of the fittings in plan (the opening, hinged and
// double-swing doors, sliding and folding fittings, fixed windows, also in
// arc walls, and revolving doors) and of the fittings in section (one
// dialog that follows the kind of the running command, with a preview of
// the kind's types). The fitting commands keep the presets; a dialog edits
// copies and hands whole records back on OK.
#pragma once

#include <cstdint>
#include <functional>

#include "core/elements/fittings.h"
#include "core/elements/sectfit.h"
#include "platform/base/wintypes.h"

class C_DIALOGBOX;

// A plan fitting's preset as the dialogs hold it, in the fields' order (the
// stored form is the packed 38-byte one).
struct ELM_FitPlaneRec {
  double Width = 0;       // 開口巾, 開口巾１
  double Width2 = 0;      // 開口巾２
  double Frame = 0;       // 枠厚
  double Projection = 0;  // 枠出
  int16_t Kind = 0;       // the list choice: 開口部表示 or タイプ
  int16_t Shutter = 0;    // 1 with shutter
  int16_t Repeat = 0;     // 繰り返し
};

// A section fitting's preset (stored packed in 22 bytes).
struct ELM_FitSectRec {
  int16_t Type = 0;      // 0-based: タイプ１ ...
  int16_t TwoSided = 0;  // 1 opens to both sides
  double Width = 0;
  double Height = 0;
  int16_t Divisions = 0;  // 分割数
};

template <class Rec>
struct ELM_RecordAccess {
  std::function<int(int, Rec*)> get;  // preset number 1 to 4
  std::function<int(int, Rec)> set;
};
using ELM_FitPlaneAccess = ELM_RecordAccess<ELM_FitPlaneRec>;
using ELM_FitSectAccess = ELM_RecordAccess<ELM_FitSectRec>;

// The plan dialog of the command id (509, 511 to 514, 516, 517, 559) on the
// presets; false for an id without one (518, 519). The fixed-window dialog
// reads and writes only while the running command is 516 or 559.
bool ELM_RunFitPlaneDialog(int commandId, const ELM_FitPlaneAccess& presets);
// The section dialog for the running command's kind (509, 511, 513, 516,
// 518, 519); false for another.
bool ELM_RunFitSectDialog(const ELM_FitSectAccess& presets);

// The section dialog's preview painted into a picture of the given size,
// for a kind (its command id); false for an unknown kind.
bool ELM_PaintFitSectPreview(int commandId, HDC dc, int width, int height);

// The number of segments of a type's sketch (from 0), -1 for none.
int ELM_FitSectSketchSegments(int commandId, int type);

C_DIALOGBOX* ELM_FitPlaneDialog(int commandId);
C_DIALOGBOX& ELM_FitSectDialog();

// The dialogs' records to and from the commands' stored forms.
ELM_FitPlaneRec ELM_FitPlaneFrom(const CAD_FitPlanePresetRec& r);
CAD_FitPlanePresetRec ELM_FitPlaneTo(const ELM_FitPlaneRec& r);
ELM_FitSectRec ELM_FitSectFrom(const CAD_FitSectPresetRec& r);
CAD_FitSectPresetRec ELM_FitSectTo(const ELM_FitSectRec& r);

// The access of a command that keeps its presets as the stored records
// (GetPreset and SetPreset by number 1 to 4).
template <class Command>
ELM_FitPlaneAccess ELM_FitPlaneAccessOf(Command* c) {
  ELM_FitPlaneAccess a;
  a.get = [c](int n, ELM_FitPlaneRec* out) {
    CAD_FitPlanePresetRec r;
    if (!out || !c->GetPreset(n, &r)) return 0;
    *out = ELM_FitPlaneFrom(r);
    return 1;
  };
  a.set = [c](int n, ELM_FitPlaneRec r) { return c->SetPreset(n, ELM_FitPlaneTo(r)); };
  return a;
}
template <class Command>
ELM_FitSectAccess ELM_FitSectAccessOf(Command* c) {
  ELM_FitSectAccess a;
  a.get = [c](int n, ELM_FitSectRec* out) {
    CAD_FitSectPresetRec r;
    if (!out || !c->GetPreset(n, &r)) return 0;
    *out = ELM_FitSectFrom(r);
    return 1;
  };
  a.set = [c](int n, ELM_FitSectRec r) { return c->SetPreset(n, ELM_FitSectTo(r)); };
  return a;
}
