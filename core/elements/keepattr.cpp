/*
 * Carries out the shared part of a copy or move that keeps attributes, and connects the generic
 * hand-over to the element commands. ELM_KeepRun holds the mode, the source and its attributes
 * while a command builds the new object; the command calls TakeIdentity after the insertion and
 * Complete at the end, or Abandon on failure. The targets translate the setters of
 * EDT_KeepAttrTarget into those of the shared command objects. For fittings the mode and source
 * come first, then the sizes, then the kind, because the sizes decide which command receives the
 * rest.
 */
#include "core/elements/keepattr.h"

#include <algorithm>

#include "core/api/highlight.h"
#include "core/commands/keepattr.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/elements/columns.h"
#include "core/elements/fittings.h"
#include "core/elements/sectbeam.h"
#include "core/elements/sectfit.h"

void ELM_KeepRun::SetAttributes(int nSys, const CLI_ObjectTypeAttrTag* sys, int nUser,
                                const CLI_ObjectTypeAttrTag* usr) {
  // Counts are limited to 0..100 before any pointer arithmetic: 250 becomes 100 and -3 becomes 0.
  nSys = std::clamp(nSys, 0, kKeptAttributesMost);
  nUser = std::clamp(nUser, 0, kKeptAttributesMost);
  // A null pointer gives the empty range null..null, so the list is emptied whatever count came
  // with it.
  system.assign(sys, sys ? sys + nSys : sys);
  user.assign(usr, usr ? usr + nUser : usr);
}

// Until Complete deletes the source or Abandon deletes the new object, both carry the same id, so
// one of the two must follow. If the source record cannot be read, the new object keeps its own
// identity.
void ELM_KeepRun::TakeIdentity(LONG object) const {
  if (mode != 2 || !CurFile || object <= 0) return;
  CAD_ObjectRec src{};
  if (CurFile->GetObject(source, &src) < 0) return;
  CurFile->SetObjectId(object, src.Id);
  CurFile->SetObjectData2(object, src.Serial);
}

void ELM_KeepRun::Complete(LONG object) {
  if (mode == 0 || object <= 0) return;
  if (mode == 2) {
    CLI_DeleteObject(source);
    // The new object is the source of the next run: placing again in move mode deletes this one,
    // not the index that is already gone.
    source = object;
    CLI_HighlightObject(object, 1);
  }
  // Written last, so that the kept records win over the attributes the command has just written
  // for the new element.
  CLI_SetObjectSystemAttr(object, static_cast<int>(system.size()), system.data());
  CLI_SetObjectUserAttr(object, static_cast<int>(user.size()), user.data());
}

void ELM_KeepRun::Abandon(LONG object) const {
  if (object > 0) CLI_DeleteObject(object);
}

namespace {

// The hand-over of the copy and move commands, in the setters' names of
// each element command.
struct PlanFittingTarget : EDT_KeepAttrTarget {
  int kind = 1, shutter = 0, type = 0;
  std::vector<double> values;
  void SetKeepMode(int m) override { FitPlaneCom.SetShapeMode(m); }
  void SetKeepSource(LONG o) override { FitPlaneCom.SetShapeObject(o); }
  void SetKeepSizes(const double* v, int n) override { values.assign(v, v + n); }
  // Needs the sizes from SetKeepSizes first. The list is brought to exactly six values, so a
  // shorter one is filled up with zeros before its raw pointer is passed on.
  void SetKeepFitting(int k, int s, int t) override {
    kind = k, shutter = s, type = t;
    values.resize(6, 0.0);
    FitPlaneCom.SetShapeValues(kind, values.data(), static_cast<short>(shutter), static_cast<short>(type));
  }
  void SetKeepAttributes(int ns, const CLI_ObjectTypeAttrTag* s, int nu, const CLI_ObjectTypeAttrTag* u) override {
    FitPlaneCom.SetShapeAttributes(ns, s, nu, u);
  }
};

struct SectFittingTarget : EDT_KeepAttrTarget {
  std::vector<double> values;
  void SetKeepMode(int m) override { FitSectCom.SetShapeMode(m); }
  void SetKeepSource(LONG o) override { FitSectCom.SetShapeObject(o); }
  void SetKeepSizes(const double* v, int n) override { values.assign(v, v + n); }
  // The section command has no use for the shutter. Four values are made sure of because a divided
  // kind reads all of them: width, height, offset and count.
  void SetKeepFitting(int k, int, int t) override {
    values.resize(4, 0.0);
    FitSectCom.SetShapeValues(k, values.data(), nullptr, static_cast<short>(t));
  }
  void SetKeepAttributes(int ns, const CLI_ObjectTypeAttrTag* s, int nu, const CLI_ObjectTypeAttrTag* u) override {
    FitSectCom.SetShapeAttributes(ns, s, nu, u);
  }
};

// The plan fittings and the section fittings share their ids: the hand-over
// goes to the one the row's drawing mode names, which the copy command
// tells by the kind's count of values (six in plan, four in section).
struct FittingTarget : CAD_DrawComClass, EDT_KeepAttrTarget {
  PlanFittingTarget plan;
  SectFittingTarget sect;
  EDT_KeepAttrTarget* chosen = &plan;
  int mode = 0;
  LONG source = 0;
  // Mode and source are only stored here, since the receiving command is not known until the sizes
  // arrive.
  void SetKeepMode(int m) override { mode = m; }
  void SetKeepSource(LONG o) override { source = o; }
  void SetKeepSizes(const double* v, int n) override {
    chosen = n == 6 ? static_cast<EDT_KeepAttrTarget*>(&plan) : &sect;
    // The id has to be set before any values: the section command finds its kind, and with it the
    // layout of its parameters, through Id().
    if (chosen == &plan)
      FitPlaneCom.Id(Id());
    else
      FitSectCom.Id(Id());
    chosen->SetKeepMode(mode);
    chosen->SetKeepSource(source);
    chosen->SetKeepSizes(v, n);
  }
  void SetKeepFitting(int k, int s, int t) override { chosen->SetKeepFitting(k, s, t); }
  void SetKeepAttributes(int ns, const CLI_ObjectTypeAttrTag* s, int nu, const CLI_ObjectTypeAttrTag* u) override {
    chosen->SetKeepAttributes(ns, s, nu, u);
  }
};

template <class Column>
struct ColumnTarget : CAD_DrawComClass, EDT_KeepAttrTarget {
  explicit ColumnTarget(Column* c) : column(c) {}
  Column* column;
  void SetKeepMode(int m) override { column->SetRecreateMode(m); }
  void SetKeepSource(LONG o) override { column->SetOldObject(o); }
  void SetKeepSizes(const double* v, int n) override {
    // Starts as zeros, so a list of two sizes gives {a, b, 0, 0, 0}; values after the fifth are
    // dropped.
    double shape[5] = {};
    std::copy(v, v + std::min(n, 5), shape);
    column->Id(Id());
    column->SetShape(shape);
  }
  void SetKeepFitting(int, int, int) override {}
  void SetKeepAttributes(int ns, const CLI_ObjectTypeAttrTag* s, int nu, const CLI_ObjectTypeAttrTag* u) override {
    column->SetKeptAttributes(ns, s, nu, u);
  }
};

struct BeamTarget : CAD_DrawComClass, EDT_KeepAttrTarget {
  void SetKeepMode(int m) override { GirderSectCom.SetRecreateMode(m); }
  void SetKeepSource(LONG o) override { GirderSectCom.SetSourceObject(o); }
  void SetKeepSizes(const double* v, int n) override {
    double shape[5] = {};
    std::copy(v, v + std::min(n, 5), shape);
    // The id is fixed, because the beam is registered for 504 alone.
    GirderSectCom.Id(504);
    GirderSectCom.SetShape(shape);
  }
  void SetKeepFitting(int, int, int) override {}
  void SetKeepAttributes(int ns, const CLI_ObjectTypeAttrTag* s, int nu, const CLI_ObjectTypeAttrTag* u) override {
    GirderSectCom.SetKeptAttributes(ns, s, nu, u);
  }
};

// One target for each fitting id, as each passes its own Id() on to the shared commands.
FittingTarget g_fittings[9];
ColumnTarget<CAD_SColPlaneComClass> g_square(&SColPlaneCom);
ColumnTarget<CAD_CColPlaneComClass> g_round(&CColPlaneCom);
BeamTarget g_beam;

}  // namespace

void ELM_RegisterKeepTargets() {
  EDT_RegisterKeepTarget(501, &g_square);
  EDT_RegisterKeepTarget(503, &g_round);
  EDT_RegisterKeepTarget(504, &g_beam);
  // Of these, 509, 511, 513, 516, 518 and 519 also have a row in the section table of sectfit.cpp;
  // 512, 514 and 517 do not.
  const int ids[9] = {509, 511, 512, 513, 514, 516, 517, 518, 519};
  for (int i = 0; i < 9; ++i) EDT_RegisterKeepTarget(ids[i], &g_fittings[i]);
}

namespace {
// Registers during static initialisation. It has to stay below the targets: objects of one source
// file are initialised in the order of their definitions, so the targets are constructed before
// their addresses are handed out.
[[maybe_unused]] const bool g_registered = (ELM_RegisterKeepTargets(), true);
}
