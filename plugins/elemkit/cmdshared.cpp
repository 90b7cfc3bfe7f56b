#include "plugins/elemkit/cmdshared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/windows.h"
#include "core/classlib/numtext.h"
#include "platform/base/sjis.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/vrml.h"

std::string ELK_ElemkitIni() { return ELK_SettingsFile("Elemkit"); }

std::string ELK_ReadSetting(const char* section, const char* key, const char* def) {
  const std::string file = ELK_ElemkitIni();
  if (file.empty()) return def;
  char buf[256] = {};
  GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file.c_str());
  return buf;
}

namespace elk {

namespace {
constexpr char kHidden = 5;  // the layer mode that is not shown
}  // namespace

std::vector<std::vector<double>> ReadPresetLists(const char* section, int count) {
  std::vector<std::vector<double>> out(4);
  const std::string file = ELK_ElemkitIni();
  if (file.empty()) return out;
  for (int n = 1; n <= 4; ++n) {
    char key[24], buf[256] = {};
    std::snprintf(key, sizeof key, "type_%d", n);
    GetPrivateProfileStringA(section, key, "", buf, sizeof buf, file.c_str());
    const std::string text = buf;
    if (text.empty()) continue;
    std::vector<double> v(static_cast<size_t>(count), 0.0);
    v.resize(static_cast<size_t>(ELK_ParseNumberList(text.c_str(), v.data(), count)));
    out[static_cast<size_t>(n - 1)] = v;
  }
  return out;
}

// What the layer helpers do one by one, with the plan selected again (and
// so repainted) once at the end.
namespace {

// The input layer at its place in the plan: current, drawn on, the only
// one of the drawing mode, every other layer shown.
void ChooseInputAt(short plan, LONG pos) {
  const LONG idx = CLI_GetLayerIdx(plan, pos);
  CLI_SetCurLayer(static_cast<short>(idx));
  CLI_SetDrawLayer(idx);
  CLI_SetDrawPLayer(plan, pos);
  for (LONG p = 0; p < CLI_CountLayer(plan); ++p)
    if (p != pos) CLI_SetLayerMode(plan, p, static_cast<char>(2));
}

}  // namespace

bool ChooseInputLayer(const char* name, short* plan) {
  LONG pos = 0;
  if (!name || !ELK_FindPlanLayer(name, plan, &pos)) return false;
  ChooseInputAt(*plan, pos);
  return true;
}

// The modes are worked out first: a start that finds the layers as it
// leaves them (every start after the first) selects nothing and paints
// nothing; one that changes them selects the plan once and paints once
// where the prims of the layers that became shown or hidden lie (the
// drawing layer and the shown ones paint alike). Each named layer is found
// in the plan once, from the plan's layers read once.
void PrepareLayers(const char* input, const std::vector<LayerMode>& modes) {
  const short plan = CLI_GetCurPlan();
  const LONG count = std::max<LONG>(CLI_CountLayer(plan), 0);
  std::vector<char> now(static_cast<size_t>(count)), want;
  std::vector<LONG> layerAt(static_cast<size_t>(count));
  for (LONG p = 0; p < count; ++p) {
    now[static_cast<size_t>(p)] = CLI_GetLayerMode(plan, p);
    layerAt[static_cast<size_t>(p)] = CLI_GetLayerIdx(plan, p);
  }
  // The first place of a named layer in the plan, -1 without one (as
  // ELK_FindPlanLayer finds it).
  auto place = [&](const char* name) -> LONG {
    const LONG idx = name ? CLI_GetLayerIdx(nullptr, const_cast<char*>(name)) : -1;
    const auto at = idx < 0 ? layerAt.end() : std::find(layerAt.begin(), layerAt.end(), idx);
    return at == layerAt.end() ? -1 : static_cast<LONG>(at - layerAt.begin());
  };
  want = now;
  const LONG inputPos = place(input);
  const LONG inputIdx = inputPos >= 0 ? layerAt[static_cast<size_t>(inputPos)] : -1;
  if (inputPos >= 0)
    for (LONG p = 0; p < count; ++p) want[static_cast<size_t>(p)] = static_cast<char>(p == inputPos ? 1 : 2);
  std::vector<LONG> modeAt(modes.size());
  for (size_t k = 0; k < modes.size(); ++k)
    if ((modeAt[k] = place(modes[k].name)) >= 0)
      want[static_cast<size_t>(modeAt[k])] = static_cast<char>(modes[k].mode);
  if (want == now && (inputIdx < 0 || CLI_GetDrawLayer() == inputIdx)) {
    if (inputIdx >= 0) CLI_SetCurLayer(static_cast<short>(inputIdx));
    return;
  }
  if (inputPos >= 0) ChooseInputAt(plan, inputPos);
  for (size_t k = 0; k < modes.size(); ++k)
    if (modeAt[k] >= 0) CLI_SetLayerMode(plan, modeAt[k], static_cast<char>(modes[k].mode));
  CLI_SetCurPlan(plan);
  std::vector<LONG> turned;  // shown now and hidden before, or the other way
  for (LONG p = 0; p < count; ++p)
    if ((now[static_cast<size_t>(p)] == kHidden) != (CLI_GetLayerMode(plan, p) == kHidden))
      turned.push_back(CLI_GetLayerIdx(plan, p));
  if (!turned.empty()) CLI_PaintLayers(turned.data(), static_cast<int>(turned.size()));
}

void PopupPresetMenu(const std::vector<std::string>& items) {
  CLI_CreateShortCutMenu();
  CLI_SetShortCutMenuItem(5000, const_cast<char*>("取り消し"));
  CLI_SetShortCutMenuSeparator();
  for (size_t n = 0; n < items.size(); ++n)
    CLI_SetShortCutMenuItem(5001 + static_cast<int>(n), const_cast<char*>(items[n].c_str()));
  CLI_PopupShortCutMenu();
  CLI_DestroyShortCutMenu();
}

CLI_ObjectTypeAttrTag Record(const char* name, const std::string& value, int f1, int f2, int f3) {
  CLI_ObjectTypeAttrTag r;
  std::memset(&r, 0, sizeof r);
  sjis::CopyBounded(r.Name, sizeof r.Name, name);
  sjis::CopyBounded(r.Value, sizeof r.Value, value.c_str());
  r.CopyFlag = f1, r.MaskFlag = f2, r.SeqFlag = f3;
  return r;
}

std::string Num(double v) { return strd(v, 0); }

std::vector<CLI_ObjectTypeAttrTag> UserRecords(const std::string& vrml) {
  return {Record("属性", "", 0, 0, 0), Record(kVrmlAttr, vrml, 1, 1, 0)};
}

LONG CreatePolylineElement(TypeEntry type, const std::vector<CLI_ObjectTypeAttrTag>& sys, const std::string& vrml,
                           const std::vector<P2>& points, CLI_PrimAttrTag attr) {
  const short layer = static_cast<short>(CLI_GetDrawLayer());
  if (layer < 0) return 0;
  std::vector<CLI_ObjectTypeAttrTag> s = sys, u = UserRecords(vrml);
  const LONG object = CLI_CreateObjectStart(const_cast<char*>(TypeName(type)), static_cast<int>(s.size()),
                                            static_cast<int>(u.size()), s.data(), u.data());
  if (object > 0) {
    std::vector<double> x, y;
    for (const P2& p : points) x.push_back(p.x), y.push_back(p.y);
    CLI_CreatePrimPolyLine(static_cast<int>(points.size()), x.data(), y.data(), layer, attr);
  }
  CLI_CreateObjectEnd();
  return object > 0 ? object : 0;
}

void Message(int number) { CLI_OutputMessage(static_cast<DWORD>(number)); }
void Prompt(const char* text) { CLI_OutputPrompt(const_cast<char*>(text), 0); }
void Error(const char* text) { CLI_OutputError(const_cast<char*>(text), 0); }

}  // namespace elk
