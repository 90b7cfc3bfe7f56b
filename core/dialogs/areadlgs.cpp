#include "core/dialogs/areadlgs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <tuple>
#include <utility>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/numtext.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_split.h"
#include "core/shell/defaultparams.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"

const char kAreaRegionType[] = "TKMD:部分領域";
MSR_AreaBoxes MSR_AreaSumBoxes;

namespace {

constexpr double kSameSide = 0.00001;

double R5(double v) { return SGE_RoundOff1_02(v, 5); }
std::string Num(double v) { return strd(v, 0); }

// The list's text, written in place into one buffer: most of its pieces are
// a few bytes, and a string's append costs more than their copy. The buffer
// is the caller's, its room kept from one list to the next.
class ListText {
 public:
  // The room is reserved at once; the length follows the writing in steps,
  // so that no page is touched before the text reaches it.
  ListText(std::string* s, size_t expected) : s_(*s) {
    s_.clear();
    s_.reserve(expected);
  }
  ListText& operator+=(std::string_view t) {
    if (used_ + t.size() > s_.size()) {
      const size_t step = s_.size() + 65536;
      s_.resize(std::max(used_ + t.size(), step <= s_.capacity() ? step : s_.size() * 2));
    }
    std::memcpy(&s_[used_], t.data(), t.size());
    used_ += t.size();
    return *this;
  }
  ListText& operator+=(char c) { return *this += std::string_view(&c, 1); }
  void Finish() { s_.resize(used_); }

 private:
  std::string& s_;
  size_t used_ = 0;
};

// The text of a value, formatted once: the sides and areas of regions
// repeat (a drawing has a few sizes of rooms), and formatting a number costs
// many times a look-up. Kept by the value's bits (-0 and 0 print apart);
// emptied when large.
const std::string& NumText(double v) {
  static std::unordered_map<uint64_t, std::string> texts;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  auto it = texts.find(bits);
  if (it != texts.end()) return it->second;
  if (texts.size() >= 4096) texts.clear();
  return texts.emplace(bits, Num(v)).first->second;
}
double Dist(const double* p, const double* q) { return std::hypot(q[0] - p[0], q[1] - p[1]); }

// The four start points make a rectangle: opposite sides and diagonals agree.
bool RectSides(const double (*p)[2]) {
  return std::fabs(Dist(p[0], p[1]) - Dist(p[2], p[3])) <= kSameSide &&
         std::fabs(Dist(p[1], p[2]) - Dist(p[0], p[3])) <= kSameSide &&
         std::fabs(Dist(p[0], p[2]) - Dist(p[1], p[3])) <= kSameSide;
}

}  // namespace

double MSR_PrimAreaTerm(LONG prim, std::string* term, bool* label) {
  *label = false;
  double starts[4][2] = {};
  int n = 0;
  char first = 0, stop = 0;
  double firstValues[10] = {};
  if (CLI_StartPrimData(prim) == 0) {
    double v[10];
    for (char kind; (kind = CLI_GetPrimData(v)) != 0;) {
      if (!first) {
        first = kind;
        std::memcpy(firstValues, v, sizeof v);
      }
      if (kind != 2) {
        stop = kind;
        break;
      }
      if (n < 4) starts[n][0] = v[0], starts[n][1] = v[1];
      ++n;
    }
  }
  if (stop == 7) {
    *label = true;  // the region's name
    return 0.0;
  }
  // The outline's own area where no formula of sides gives it.
  auto outlineArea = [prim] {
    double a = 0;
    return CLI_CalcPrimArea(prim, &a) < 0 ? 0.0 : R5(std::fabs(a) / 1000000.0);
  };
  if (n == 4 && RectSides(starts)) {
    const double p01 = R5(Dist(starts[0], starts[1]) / 1000.0), p12 = R5(Dist(starts[1], starts[2]) / 1000.0);
    const bool across = starts[1][1] - starts[0][1] < starts[1][0] - starts[0][0];
    const double a = across ? p01 : p12, b = across ? p12 : p01;
    term->assign(NumText(a)).append("x").append(NumText(b));
    return R5(a * b);
  }
  if (n == 3) {
    double angle = 0, signedAngle = 0;
    if (SGE_Angle3Pnt_02(starts[1][0], starts[1][1], starts[0][0], starts[0][1], starts[2][0], starts[2][1], &angle,
                         &signedAngle) == 0) {
      const double base = R5(Dist(starts[0], starts[1]) / 1000.0);
      const double height = R5(Dist(starts[1], starts[2]) * std::fabs(std::sin(angle)) / 1000.0);
      term->assign(NumText(base)).append("x").append(NumText(height)).append("/2");
      return R5(base * height / 2.0);
    }
  }
  if (n == 0 && first == 4) {
    const double r = R5(firstValues[2] / 1000.0), pi = R5(3.141592654);
    term->assign(NumText(r)).append("^2x").append(NumText(pi));
    return R5(r * r * pi);
  }
  const double area = outlineArea();
  *term = NumText(area);
  return area;
}

std::vector<CAD_AreaSumRec> MSR_CollectAreas() {
  std::vector<CAD_AreaSumRec> records;
  MSR_CollectAreas(&records);
  return records;
}

void MSR_CollectAreas(std::vector<CAD_AreaSumRec>* into) {
  std::vector<CAD_AreaSumRec>& records = *into;
  records.clear();
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (CLI_SetCurProject(0) < 0 || !CurFile) {
    SetCursor(old);
    return;
  }
  // The working lists are kept from one opening to the next (the dialog
  // runs on the interface thread alone): given back, they would be handed
  // to the system and taken again, page by page, at the next.
  static std::vector<LONG> found, chunk;
  static std::vector<std::string> values;
  static std::vector<API_SystemWrite> writes;
  writes.clear();
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct plan{};
    if (CLI_GetPlan(&plan, i) < 0) continue;
    if (CLI_FindObjectFast(plan.Name, 0, nullptr, const_cast<char*>(kAreaRegionType), 0, nullptr) < 0) continue;
    found.clear();
    for (LONG o; (o = API_FindObjectNextId()) > 0;) found.push_back(o);
    records.reserve(records.size() + found.size());
    // Only the five system attributes the sum takes are read, the values of
    // a thousand objects at a time: the values in hand stay small enough
    // to stay in the cache.
    static const std::vector<const char*> kNames = {"区分", "階", "部屋", "面積計算方法", "面積"};
    constexpr size_t kChunk = 1024;
    for (size_t from = 0; from < found.size(); from += kChunk) {
      chunk.assign(found.begin() + from, found.begin() + std::min(found.size(), from + kChunk));
      const size_t read = API_ReadSystemValues(chunk, kNames, &values);
      for (size_t i = 0; i < read; ++i) {
        std::string* v = &values[i * kNames.size()];
        CAD_AreaSumRec r;
        r.object = chunk[i];
        r.division = std::move(v[0]);
        r.floor = std::move(v[1]);
        r.room = std::move(v[2]);
        r.sign = v[3] == "減算" ? 2 : 1;
        r.plan = plan.Name;
        r.areaText = std::move(v[4]);  // the stored 面積 text until the area is known
        records.push_back(std::move(r));
      }
      if (read < chunk.size()) break;
    }
  }
  // The areas of the outlines; the write-backs make one undo step of their
  // own, written together (one pass over each block of values).
  CurFile->SetUndo();
  std::vector<LONG> prims;
  std::string term;
  std::map<short, short> areaNumber;  // by object type
  for (size_t k = 0; k < records.size(); ++k) {
    CAD_AreaSumRec& r = records[k];
    prims.clear();
    if (CLI_StartObjectPrim(r.object) == 0)
      for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) prims.push_back(p);
    for (LONG p : prims) {
      term.clear();
      bool label = false;
      const double a = MSR_PrimAreaTerm(p, &term, &label);
      if (label) continue;
      if (!r.formula.empty()) r.formula += "+";
      r.formula += term;
      r.area += a;
    }
    const std::string& text = NumText(r.area);
    const bool same = text == r.areaText;
    r.areaText = text;
    r.textOf = r.area;
    if (same || CLI_SetCurObject(r.object) != 0) continue;
    const short type = CLI_GetCurObjectType();
    auto known = areaNumber.find(type);
    if (known == areaNumber.end()) {
      std::string name = std::string("TKMD:") + "面積";
      known = areaNumber.emplace(type, CLI_GetSystemAttTypeId(type, name.data())).first;
    }
    if (known->second > 0) writes.push_back({r.object, known->second, r.areaText});
  }
  API_WriteSystemValues(writes, 1, 1, 0);
  CurFile->SetUndo();
  SetCursor(old);
}

std::string MSR_BuildAreaList(const std::vector<CAD_AreaSumRec>& records, const MSR_AreaBoxes& b) {
  std::string out;
  MSR_BuildAreaList(records, b, &out);
  return out;
}

void MSR_BuildAreaList(const std::vector<CAD_AreaSumRec>& records, const MSR_AreaBoxes& b, std::string* text) {
  if (records.empty()) {
    text->assign("部分領域が設定されていません。");
    return;
  }
  const bool D = b.division != 0, F = b.floor != 0, R = b.room != 0, T = b.total != 0, S = b.formulas != 0;
  // Kept from one list to the next, as the text is (interface thread alone).
  static std::vector<const CAD_AreaSumRec*> order;
  order.clear();
  order.reserve(records.size());
  for (const CAD_AreaSumRec& r : records) order.push_back(&r);
  if (D || F || R) {
    // Each text's place among the field's distinct texts stands for it in
    // the sort: the same order as the texts' own, compared as numbers.
    using Field = std::string CAD_AreaSumRec::*;
    Field first = &CAD_AreaSumRec::room, second = &CAD_AreaSumRec::division, third = &CAD_AreaSumRec::floor;
    if (D && R && !F)
      first = &CAD_AreaSumRec::division, second = &CAD_AreaSumRec::room, third = &CAD_AreaSumRec::floor;
    else if (D)
      first = &CAD_AreaSumRec::division, second = &CAD_AreaSumRec::floor, third = &CAD_AreaSumRec::room;
    else if (F && R)
      first = &CAD_AreaSumRec::floor, second = &CAD_AreaSumRec::room, third = &CAD_AreaSumRec::division;
    else if (F)
      first = &CAD_AreaSumRec::floor, second = &CAD_AreaSumRec::division, third = &CAD_AreaSumRec::room;
    struct Keyed {
      size_t k[3];
      const CAD_AreaSumRec* r;
    };
    static std::vector<Keyed> keyed;
    keyed.resize(order.size());
    const Field fields[3] = {first, second, third};
    for (int f = 0; f < 3; ++f) {
      // The distinct texts found by hashing, then ranked by one sort of them.
      std::unordered_map<std::string_view, size_t> seen;
      std::vector<std::string_view> distinct;
      for (size_t i = 0; i < order.size(); ++i) {
        const std::string_view text = order[i]->*fields[f];
        auto at = seen.emplace(text, distinct.size());
        if (at.second) distinct.push_back(text);
        keyed[i].k[f] = at.first->second;
      }
      std::vector<size_t> byText(distinct.size()), rankOf(distinct.size());
      for (size_t k = 0; k < byText.size(); ++k) byText[k] = k;
      std::sort(byText.begin(), byText.end(), [&](size_t x, size_t y) { return distinct[x] < distinct[y]; });
      for (size_t n = 0; n < byText.size(); ++n) rankOf[byText[n]] = n;
      for (Keyed& k : keyed) k.k[f] = rankOf[k.k[f]];
    }
    for (size_t i = 0; i < order.size(); ++i) keyed[i].r = order[i];
    // Equal keys keep the records' order: the record's place breaks the tie
    // (a stable sort without the stable sort's own buffer).
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
      return std::tie(x.k[0], x.k[1], x.k[2], x.r) < std::tie(y.k[0], y.k[1], y.k[2], y.r);
    });
    for (size_t i = 0; i < order.size(); ++i) order[i] = keyed[i].r;
  }
  ListText out(text, records.size() * 64);
  out += "区分\t階\t部屋\t面積";
  if (S) out += "\t根拠式";
  out += "\t図面名\r\n";
  double roomSum = 0, floorSum = 0, divisionSum = 0, grand = 0;
  auto sum = [&](double v) {
    out += NumText(v);
    out += " m2\r\n";
  };
  auto Room = [&](const CAD_AreaSumRec* r) {
    out += "\t\t";
    out += r->room;
    out += "合計\t";
    sum(roomSum);
    roomSum = 0;
  };
  auto Floor = [&](const CAD_AreaSumRec* r) {
    out += "\t";
    out += r->floor;
    out += "合計\t\t";
    sum(floorSum);
    floorSum = 0;
  };
  auto Division = [&](const CAD_AreaSumRec* r) {
    out += r->division;
    out += "合計\t\t\t";
    sum(divisionSum);
    divisionSum = 0;
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const CAD_AreaSumRec* r = order[i];
    out += r->division;
    out += '\t';
    out += r->floor;
    out += '\t';
    out += r->room;
    out += '\t';
    if (r->sign == 2) out += '-';
    if (!r->areaText.empty() && r->textOf == r->area)
      out += r->areaText;
    else
      out += NumText(r->area);
    out += " m2";
    if (S) {
      out += '\t';
      out += r->formula;
    }
    out += "\t[";
    out += r->plan;
    out += "]\r\n";
    const double signedArea = r->sign == 2 ? -r->area : r->area;
    roomSum += signedArea, floorSum += signedArea, divisionSum += signedArea, grand += signedArea;
    const CAD_AreaSumRec* next = i + 1 < order.size() ? order[i + 1] : nullptr;
    if (D && (!next || next->division != r->division)) {
      if (R) Room(r);
      if (F) Floor(r);
      Division(r);
    } else if (F && (!next || next->floor != r->floor)) {
      if (R) Room(r);
      Floor(r);
    } else if (R && (!next || next->room != r->room)) {
      Room(r);
    }
  }
  if (T) {
    out += "合計\t\t\t";
    sum(grand);
  }
  out.Finish();
}

// ---- SUM_AREA -------------------------------------------------------------------

namespace {

INT_PTR SumProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_sum(897, SumProc, "SUM_AREA");
INT_PTR SumProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_sum.DefWndProc(h, m, unsigned(w), long(l)); }

// The records and the list, their room kept while the program runs.
std::vector<CAD_AreaSumRec> g_records;
std::string g_list;
C_PUSHBUTTON g_sumOk(&g_sum, 1);
C_CHECKBOX g_byDivision(&g_sum, 201, &MSR_AreaSumBoxes.division);
C_CHECKBOX g_byFloor(&g_sum, 202, &MSR_AreaSumBoxes.floor);
C_CHECKBOX g_byRoom(&g_sum, 203, &MSR_AreaSumBoxes.room);
C_CHECKBOX g_total(&g_sum, 204, &MSR_AreaSumBoxes.total);
C_CHECKBOX g_formulas(&g_sum, 301, &MSR_AreaSumBoxes.formulas);

void ShowList() {
  HWND edit = GetDlgItem(g_sum.Hwnd(), 101);
  SendMessageA(edit, EM_LIMITTEXT, 0, 0);  // the list is as long as it needs
  MSR_BuildAreaList(g_records, MSR_AreaSumBoxes, &g_list);
  SetWindowTextA(edit, g_list.c_str());
}

int SumOpen(unsigned, unsigned, long) {
  MSR_CollectAreas(&g_records);
  g_sum.Update();
  ShowList();
  return 1;
}
int SumBox(unsigned, unsigned, long) {
  for (C_CHECKBOX* b : {&g_byDivision, &g_byFloor, &g_byRoom, &g_total, &g_formulas}) b->Input();
  ShowList();
  return 1;
}
int SumOk(unsigned, unsigned, long) {
  g_sum.Close();
  return 1;
}
int SumClose(unsigned, unsigned, long) {
  g_records.clear();  // the room is kept for the next opening
  return 1;
}

C_EVENT g_onSumOpen(&g_sum, SumOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onSumClose(&g_sum, SumClose, unsigned(CLIB_EV_CLOSE));
C_EVENT g_onSumOk(&g_sumOk, SumOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onDivision(&g_byDivision, SumBox, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onFloor(&g_byFloor, SumBox, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onRoom(&g_byRoom, SumBox, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onTotal(&g_total, SumBox, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onFormulas(&g_formulas, SumBox, unsigned(CLIB_EV_CLICKED));

}  // namespace

int MSR_ShowAreaSum() {
  CLI_CancelCommand(0);
  g_sum.Create();
  return 0;
}

// ---- SET_AREAR3 ------------------------------------------------------------------

namespace {

constexpr int kTextLimit = 30;

INT_PTR SetProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_set(898, SetProc, "SET_AREAR3");
INT_PTR SetProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_set.DefWndProc(h, m, unsigned(w), long(l)); }

EDT_AreaSetting* g_io = nullptr;
int32_t g_sign = 1;
C_GROUP g_signGroup(&g_set, &g_sign);
C_RADIOBUTTON g_add(&g_set, &g_signGroup, 201, 1);
C_RADIOBUTTON g_subtract(&g_set, &g_signGroup, 202, 2);
C_PUSHBUTTON g_setOk(&g_set, 1);
C_PUSHBUTTON g_setCancel(&g_set, 2);

std::vector<std::string>* History(int id) {
  APP_DefaultParamLists& l = APP_DefaultLists();
  return id == 101 ? &l.UsageNames : id == 102 ? &l.FloorNames : &l.ThirdNames;
}

std::string ComboText(int id) {
  char text[256] = {};
  GetDlgItemTextA(g_set.Hwnd(), id, text, sizeof text);
  char cut[kTextLimit + 1] = {};
  sjis::CopyBounded(cut, sizeof cut, text);  // at most 30 bytes, whole characters
  return cut;
}

int SetOpen(unsigned, unsigned, long) {
  HWND h = g_set.Hwnd();
  g_sign = 1;
  g_set.Center();
  for (int id : {101, 102, 103}) {
    HWND combo = GetDlgItem(h, id);
    SendMessageA(combo, CB_LIMITTEXT, kTextLimit, 0);
    for (const std::string& s : *History(id)) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    SetWindowTextA(combo, "");
  }
  SetDlgItemTextA(h, 104, EDT_AreaText(g_io ? g_io->area : 0.0).c_str());
  g_set.Update();
  return 1;
}

int SetOk(unsigned, unsigned, long) {
  g_set.Input();
  std::string texts[3] = {ComboText(101), ComboText(102), ComboText(103)};
  for (int i = 0; i < 3; ++i) {
    std::vector<std::string>& h = *History(101 + i);
    if (!texts[i].empty() && std::find(h.begin(), h.end(), texts[i]) == h.end()) h.insert(h.begin(), texts[i]);
  }
  if (g_io) {
    g_io->accepted = 1;
    sjis::CopyBounded(g_io->division, sizeof g_io->division, texts[0].c_str());
    sjis::CopyBounded(g_io->floor, sizeof g_io->floor, texts[1].c_str());
    sjis::CopyBounded(g_io->room, sizeof g_io->room, texts[2].c_str());
    g_io->sign = g_sign == 2 ? 2 : 1;
  }
  g_set.Close();
  return 1;
}

int SetCancel(unsigned, unsigned, long) {
  if (g_io) g_io->accepted = 0;
  g_set.Close();
  return 1;
}

C_EVENT g_onSetOpen(&g_set, SetOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onSetOk(&g_setOk, SetOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSetCancel(&g_setCancel, SetCancel, unsigned(CLIB_EV_CLICKED));

}  // namespace

std::string EDT_AreaText(double squareUnits) { return Num(SGE_RoundOff1_02(squareUnits / 1000000.0, 5)) + " m2"; }

int EDT_AreaSettingDialog(EDT_AreaSetting* io) {
  if (!io) return 0;
  io->accepted = 0;  // a close by the title bar is a Cancel
  g_io = io;
  g_set.Create();
  g_io = nullptr;
  return io->accepted;
}
