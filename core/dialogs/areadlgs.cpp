#include "core/dialogs/areadlgs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "core/api/command.h"
#include "core/api/defaultlists.h"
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
#include "core/database/records.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_split.h"
#include "platform/base/sjis.h"
#include "platform/kernel/pages.h"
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
      const size_t size = std::max(used_ + t.size(), step <= s_.capacity() ? step : s_.size() * 2);
      if (size <= s_.capacity()) kernel::TakePages(&s_[0] + s_.size(), size - s_.size());  // written whole
      s_.resize(size);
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
  // Open addressing over a table of a power of two, emptied when half full.
  struct Entry {
    uint64_t bits = 0;
    bool used = false;
    std::string text;
  };
  constexpr size_t kSize = 1024;
  static std::vector<Entry> table(kSize);
  static size_t count = 0;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if (count >= kSize / 2) {
    for (Entry& e : table) e.used = false;
    count = 0;
  }
  for (size_t i = size_t((bits * 0x9E3779B97F4A7C15ull) >> 54);; i = (i + 1) & (kSize - 1)) {
    Entry& e = table[i];
    if (!e.used) {
      e.used = true;
      e.bits = bits;
      e.text = Num(v);
      ++count;
      return e.text;
    }
    if (e.bits == bits) return e.text;
  }
}
// The distance of two points (a square root: the sides are compared to
// 0.00001, far above its rounding).
double Dist(const double* p, const double* q) {
  const double dx = q[0] - p[0], dy = q[1] - p[1];
  return std::sqrt(dx * dx + dy * dy);
}

// The number of each distinct text of a collection, found by its bytes:
// open addressing in a table of a power of two, kept from one opening to
// the next (the interface thread alone). A slot holds the text's length,
// its first sixteen bytes as two words and a hash of it all, so that the
// short texts of regions are told apart without reading them again.
class TextNumbers {
 public:
  void Start(std::vector<std::string>* texts) {
    texts_ = texts;
    std::fill(slots_.begin(), slots_.end(), Slot{});
  }
  uint32_t Of(std::string_view text) {
    if ((texts_->size() + 1) * 2 > slots_.size()) Grow();
    const Key k = KeyOf(text);
    for (size_t i = k.hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[i];
      if (s.number == kFree) {
        s.key = k;
        s.number = uint32_t(texts_->size());
        texts_->emplace_back(text);
        return s.number;
      }
      if (s.key.hash == k.hash && s.key.size == k.size && s.key.head[0] == k.head[0] && s.key.head[1] == k.head[1] &&
          (k.size <= sizeof k.head || (*texts_)[s.number] == text))
        return s.number;
    }
  }

 private:
  static constexpr uint32_t kFree = ~0u;
  struct Key {
    uint64_t head[2] = {0, 0};
    uint64_t hash = 0;
    size_t size = 0;
  };
  struct Slot {
    Key key;
    uint32_t number = kFree;
  };
  static uint64_t Mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  static uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static uint64_t Load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  }
  // The head words cover every byte of a text up to sixteen bytes long
  // (loads that overlap where it is shorter), so that two texts of one
  // length are equal exactly when their words are; a longer text's head is
  // its first sixteen bytes and its hash takes the rest.
  static Key KeyOf(std::string_view t) {
    Key k;
    const char* p = t.data();
    const size_t n = t.size();
    k.size = n;
    if (n >= 8) {
      k.head[0] = Load8(p);
      k.head[1] = Load8(n <= 16 ? p + n - 8 : p + 8);
    } else if (n >= 4) {
      k.head[0] = Load4(p) | Load4(p + n - 4) << 32;
    } else if (n > 0) {
      k.head[0] = uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 | uint64_t(uint8_t(p[n - 1])) << 16;
    }
    uint64_t h = Mix(Mix(n, k.head[0]), k.head[1]);
    if (n > 16) {
      size_t at = 16;
      for (; at + 8 <= n; at += 8) h = Mix(h, Load8(p + at));
      if (at < n) h = Mix(h, Load8(p + n - 8));
    }
    k.hash = h ^ (h >> 32);
    return k;
  }
  void Grow() {
    slots_.assign(std::max<size_t>(256, slots_.size() * 2), Slot{});
    for (uint32_t n = 0; n < texts_->size(); ++n) {
      const Key k = KeyOf((*texts_)[n]);
      size_t i = k.hash & (slots_.size() - 1);
      while (slots_[i].number != kFree) i = (i + 1) & (slots_.size() - 1);
      slots_[i].key = k;
      slots_[i].number = n;
    }
  }
  std::vector<std::string>* texts_ = nullptr;
  std::vector<Slot> slots_;
};

// The four start points make a rectangle: opposite sides and diagonals agree.
bool RectSides(const double (*p)[2]) {
  return std::fabs(Dist(p[0], p[1]) - Dist(p[2], p[3])) <= kSameSide &&
         std::fabs(Dist(p[1], p[2]) - Dist(p[0], p[3])) <= kSameSide &&
         std::fabs(Dist(p[0], p[2]) - Dist(p[1], p[3])) <= kSameSide;
}

}  // namespace

namespace {

// The prim's stored points begin with a text's origin: its first element is
// a text, and the prim is the region's label. Seen from the first point
// record, without the decoding of the prim's elements.
bool StartsWithText(LONG prim) {
  CAD_PrimRec rec;
  CAD_PointRec first;
  return CurFile && CurFile->GetPrim(prim, &rec) >= 0 && rec.PointCount > 0 &&
         CurFile->GetPointAt(0, rec.PointStart, &first) == 0 && first.Code == (POINT_DATA | TEXT_ORIGIN);
}

}  // namespace

double MSR_PrimAreaTerm(LONG prim, std::string* term, bool* label) {
  *label = StartsWithText(prim);
  if (*label) return 0.0;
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
    term->append(NumText(a)).append("x").append(NumText(b));
    return R5(a * b);
  }
  if (n == 3) {
    double angle = 0, signedAngle = 0;
    if (SGE_Angle3Pnt_02(starts[1][0], starts[1][1], starts[0][0], starts[0][1], starts[2][0], starts[2][1], &angle,
                         &signedAngle) == 0) {
      const double base = R5(Dist(starts[0], starts[1]) / 1000.0);
      const double height = R5(Dist(starts[1], starts[2]) * std::fabs(std::sin(angle)) / 1000.0);
      term->append(NumText(base)).append("x").append(NumText(height)).append("/2");
      return R5(base * height / 2.0);
    }
  }
  if (n == 0 && first == 4) {
    const double r = R5(firstValues[2] / 1000.0), pi = R5(3.141592654);
    term->append(NumText(r)).append("^2x").append(NumText(pi));
    return R5(r * r * pi);
  }
  const double area = outlineArea();
  term->append(NumText(area));
  return area;
}

void MSR_CollectAreas(CAD_AreaSum* sum) {
  std::vector<CAD_AreaSumRec>& records = sum->records;
  std::string& chars = sum->chars;
  sum->Clear();
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (CLI_SetCurProject(0) < 0 || !CurFile) {
    SetCursor(old);
    return;
  }
  // The working lists are kept from one opening to the next (the dialog
  // runs on the interface thread alone): given back, they would be handed
  // to the system and taken again, page by page, at the next.
  static std::vector<API_SystemWrite> writes;
  static std::vector<uint32_t> writtenAt;  // each write's text in `chars`
  static TextNumbers numbers;
  writes.clear();
  writtenAt.clear();
  numbers.Start(&sum->texts);
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct plan{};
    if (CLI_GetPlan(&plan, i) < 0) continue;
    if (CLI_FindObjectFast(plan.Name, 0, nullptr, const_cast<char*>(kAreaRegionType), 0, nullptr) < 0) continue;
    const std::vector<LONG>& found = API_FoundObjects();
    if (found.empty()) continue;
    records.reserve(records.size() + found.size());
    kernel::TakePages(records.data() + records.size(), found.size() * sizeof(CAD_AreaSumRec));  // filled whole
    chars.reserve(chars.size() + found.size() * 16);  // the stored area texts, then the formulas and new areas
    const uint32_t planText = numbers.Of(plan.Name);
    // Only the five system attributes the sum takes are read, each
    // object's values taken into its record as they come.
    static const std::vector<const char*> kNames = {"区分", "階", "部屋", "面積計算方法", "面積"};
    API_ReadSystemValues(found, kNames, [&](size_t k, const std::string_view* v) {
      CAD_AreaSumRec& r = records.emplace_back();
      r.object = found[k];
      r.division = numbers.Of(v[0]);
      r.floor = numbers.Of(v[1]);
      r.room = numbers.Of(v[2]);
      r.sign = v[3] == std::string_view("減算") ? 2 : 1;
      r.plan = planText;
      // The stored 面積 text until the area is known.
      r.areaAt = uint32_t(chars.size());
      r.areaSize = uint32_t(v[4].size());
      chars.append(v[4]).push_back('\0');
    });
  }
  // The areas of the outlines; the write-backs make one undo step of their
  // own, written together (one pass over each block of values).
  CurFile->SetUndo();
  std::vector<LONG> prims;
  std::map<short, short> areaNumber;  // by object type
  for (size_t k = 0; k < records.size(); ++k) {
    CAD_AreaSumRec& r = records[k];
    prims.clear();
    // The object's live prims, without making each current.
    if (CurFile->StartObjectPrim(r.object) == 0)
      for (LONG p; (p = CurFile->GetObjectPrim()) >= 0;) prims.push_back(p);
    r.formulaAt = uint32_t(chars.size());
    for (LONG p : prims) {
      const size_t mark = chars.size();
      if (mark > r.formulaAt) chars += '+';
      bool label = false;
      const double a = MSR_PrimAreaTerm(p, &chars, &label);
      if (label) {
        chars.resize(mark);
        continue;
      }
      r.area += a;
    }
    r.formulaSize = uint32_t(chars.size() - r.formulaAt);
    const std::string& text = NumText(r.area);
    if (text == sum->AreaText(r)) continue;
    r.areaAt = uint32_t(chars.size());
    r.areaSize = uint32_t(text.size());
    chars.append(text).push_back('\0');
    if (CLI_SetCurObject(r.object) != 0) continue;
    const short type = CLI_GetCurObjectType();
    auto known = areaNumber.find(type);
    if (known == areaNumber.end()) {
      std::string name = std::string("TKMD:") + "面積";
      known = areaNumber.emplace(type, CLI_GetSystemAttTypeId(type, name.data())).first;
    }
    if (known->second <= 0) continue;
    if (writes.empty()) writes.reserve(records.size() - k), writtenAt.reserve(records.size() - k);
    writes.push_back({r.object, known->second, nullptr});
    writtenAt.push_back(r.areaAt);
  }
  // The texts point into the characters, which no longer move.
  for (size_t w = 0; w < writes.size(); ++w) writes[w].value = chars.data() + writtenAt[w];
  API_WriteSystemValues(writes, 1, 1, 0);
  writes.clear();  // its texts are the records'
  CurFile->SetUndo();
  SetCursor(old);
}

std::string MSR_BuildAreaList(const CAD_AreaSum& sum, const MSR_AreaBoxes& b) {
  std::string out;
  MSR_BuildAreaList(sum, b, &out);
  return out;
}

void MSR_BuildAreaList(const CAD_AreaSum& sum, const MSR_AreaBoxes& b, std::string* text) {
  const std::vector<CAD_AreaSumRec>& records = sum.records;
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
    // A text's place among the collection's texts stands for it in the
    // sort: the same order as the texts' own, compared as numbers.
    using Field = uint32_t CAD_AreaSumRec::*;
    Field first = &CAD_AreaSumRec::room, second = &CAD_AreaSumRec::division, third = &CAD_AreaSumRec::floor;
    if (D && R && !F)
      first = &CAD_AreaSumRec::division, second = &CAD_AreaSumRec::room, third = &CAD_AreaSumRec::floor;
    else if (D)
      first = &CAD_AreaSumRec::division, second = &CAD_AreaSumRec::floor, third = &CAD_AreaSumRec::room;
    else if (F && R)
      first = &CAD_AreaSumRec::floor, second = &CAD_AreaSumRec::room, third = &CAD_AreaSumRec::division;
    else if (F)
      first = &CAD_AreaSumRec::floor, second = &CAD_AreaSumRec::division, third = &CAD_AreaSumRec::room;
    static std::vector<uint32_t> byText, rankOf;
    byText.resize(sum.texts.size());
    rankOf.resize(sum.texts.size());
    for (uint32_t k = 0; k < byText.size(); ++k) byText[k] = k;
    std::sort(byText.begin(), byText.end(), [&](uint32_t x, uint32_t y) { return sum.texts[x] < sum.texts[y]; });
    for (uint32_t n = 0; n < byText.size(); ++n) rankOf[byText[n]] = n;
    // Sorted by the third key, then the second, then the first, each pass
    // a counting sort over the texts' places, which keeps the order of
    // equal keys: the records end in key order, equal keys in collection
    // order, in a time that grows with the records alone.
    static std::vector<const CAD_AreaSumRec*> sorted;
    static std::vector<uint32_t> from;
    for (Field key : {third, second, first}) {
      from.assign(rankOf.size() + 1, 0);
      for (const CAD_AreaSumRec* r : order) ++from[rankOf[r->*key] + 1];
      for (size_t k = 1; k < from.size(); ++k) from[k] += from[k - 1];
      sorted.resize(order.size());
      for (const CAD_AreaSumRec* r : order) sorted[from[rankOf[r->*key]]++] = r;
      order.swap(sorted);
    }
  }
  auto Name = [&sum](uint32_t n) -> const std::string& { return sum.texts[n]; };
  ListText out(text, records.size() * 64);
  out += "区分\t階\t部屋\t面積";
  if (S) out += "\t根拠式";
  out += "\t図面名\r\n";
  double roomSum = 0, floorSum = 0, divisionSum = 0, grand = 0;
  auto written = [&](double v) {
    out += NumText(v);
    out += " m2\r\n";
  };
  auto Room = [&](const CAD_AreaSumRec* r) {
    out += "\t\t";
    out += Name(r->room);
    out += "合計\t";
    written(roomSum);
    roomSum = 0;
  };
  auto Floor = [&](const CAD_AreaSumRec* r) {
    out += "\t";
    out += Name(r->floor);
    out += "合計\t\t";
    written(floorSum);
    floorSum = 0;
  };
  auto Division = [&](const CAD_AreaSumRec* r) {
    out += Name(r->division);
    out += "合計\t\t\t";
    written(divisionSum);
    divisionSum = 0;
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const CAD_AreaSumRec* r = order[i];
    out += Name(r->division);
    out += '\t';
    out += Name(r->floor);
    out += '\t';
    out += Name(r->room);
    out += '\t';
    if (r->sign == 2) out += '-';
    if (r->areaSize > 0)
      out += sum.AreaText(*r);
    else
      out += NumText(r->area);
    out += " m2";
    if (S) {
      out += '\t';
      out += sum.Formula(*r);
    }
    out += "\t[";
    out += Name(r->plan);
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
    written(grand);
  }
  out.Finish();
}

// ---- SUM_AREA -------------------------------------------------------------------

namespace {

INT_PTR SumProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The records and the list, their room kept while the program runs.
CAD_AreaSum g_records;
std::string g_list;
// The dialog's controls, made at its first use.
struct SumForm {
  C_DIALOGBOX sum{897, SumProc, "SUM_AREA"};
  C_PUSHBUTTON sumOk{&sum, 1};
  C_CHECKBOX byDivision{&sum, 201, &MSR_AreaSumBoxes.division};
  C_CHECKBOX byFloor{&sum, 202, &MSR_AreaSumBoxes.floor};
  C_CHECKBOX byRoom{&sum, 203, &MSR_AreaSumBoxes.room};
  C_CHECKBOX total{&sum, 204, &MSR_AreaSumBoxes.total};
  C_CHECKBOX formulas{&sum, 301, &MSR_AreaSumBoxes.formulas};
};
void BindSumForm(SumForm& c);
CLIB_FirstUse<SumForm, BindSumForm> Sum;
INT_PTR SumProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Sum().sum.DefWndProc(h, m, unsigned(w), long(l)); }

// The list is handed to the edit box without a copy: the box gives back
// its old text, whose room the next list is built in.
void ShowList() {
  HWND edit = GetDlgItem(Sum().sum.Hwnd(), 101);
  SendMessageA(edit, EM_LIMITTEXT, 0, 0);  // the list is as long as it needs
  MSR_BuildAreaList(g_records, MSR_AreaSumBoxes, &g_list);
  TekumaSwapWindowText(edit, &g_list);
}

int SumOpen(unsigned, unsigned, long) {
  MSR_CollectAreas(&g_records);
  Sum().sum.Update();
  ShowList();
  return 1;
}
int SumBox(unsigned, unsigned, long) {
  for (C_CHECKBOX* b : {&Sum().byDivision, &Sum().byFloor, &Sum().byRoom, &Sum().total, &Sum().formulas}) b->Input();
  ShowList();
  return 1;
}
int SumOk(unsigned, unsigned, long) {
  Sum().sum.Close();
  return 1;
}
int SumClose(unsigned, unsigned, long) {
  g_records.Clear();  // the room is kept for the next opening
  // The list's room is taken back from the edit box before it goes.
  g_list.clear();
  if (HWND edit = GetDlgItem(Sum().sum.Hwnd(), 101)) TekumaSwapWindowText(edit, &g_list);
  return 1;
}

void BindSumForm(SumForm& c) {
  const C_EVENT bindings[] = {
      {&c.sum, SumOpen, unsigned(CLIB_EV_CREATE)},     {&c.sum, SumClose, unsigned(CLIB_EV_CLOSE)},
      {&c.sumOk, SumOk, unsigned(CLIB_EV_CLICKED)},    {&c.byDivision, SumBox, unsigned(CLIB_EV_CLICKED)},
      {&c.byFloor, SumBox, unsigned(CLIB_EV_CLICKED)}, {&c.byRoom, SumBox, unsigned(CLIB_EV_CLICKED)},
      {&c.total, SumBox, unsigned(CLIB_EV_CLICKED)},   {&c.formulas, SumBox, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int MSR_ShowAreaSum() {
  CLI_CancelCommand(0);
  Sum().sum.Create();
  return 0;
}

// ---- SET_AREAR3 ------------------------------------------------------------------

namespace {

constexpr int kTextLimit = 30;

INT_PTR SetProc(HWND h, UINT m, WPARAM w, LPARAM l);
EDT_AreaSetting* g_io = nullptr;
int32_t g_sign = 1;
// The dialog's controls, made at its first use.
struct SetForm {
  C_DIALOGBOX set{898, SetProc, "SET_AREAR3"};
  C_GROUP signGroup{&set, &g_sign};
  C_RADIOBUTTON add{&set, &signGroup, 201, 1};
  C_RADIOBUTTON subtract{&set, &signGroup, 202, 2};
  C_PUSHBUTTON setOk{&set, 1};
  C_PUSHBUTTON setCancel{&set, 2};
};
void BindSetForm(SetForm& c);
CLIB_FirstUse<SetForm, BindSetForm> Set;
INT_PTR SetProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Set().set.DefWndProc(h, m, unsigned(w), long(l)); }

std::vector<std::string>* History(int id) {
  APP_DefaultParamLists& l = APP_DefaultLists();
  return id == 101 ? &l.UsageNames : id == 102 ? &l.FloorNames : &l.ThirdNames;
}

std::string ComboText(int id) {
  char text[256] = {};
  GetDlgItemTextA(Set().set.Hwnd(), id, text, sizeof text);
  char cut[kTextLimit + 1] = {};
  sjis::CopyBounded(cut, sizeof cut, text);  // at most 30 bytes, whole characters
  return cut;
}

int SetOpen(unsigned, unsigned, long) {
  HWND h = Set().set.Hwnd();
  g_sign = 1;
  Set().set.Center();
  for (int id : {101, 102, 103}) {
    HWND combo = GetDlgItem(h, id);
    SendMessageA(combo, CB_LIMITTEXT, kTextLimit, 0);
    for (const std::string& s : *History(id)) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    SetWindowTextA(combo, "");
  }
  SetDlgItemTextA(h, 104, EDT_AreaText(g_io ? g_io->area : 0.0).c_str());
  Set().set.Update();
  return 1;
}

int SetOk(unsigned, unsigned, long) {
  Set().set.Input();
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
  Set().set.Close();
  return 1;
}

int SetCancel(unsigned, unsigned, long) {
  if (g_io) g_io->accepted = 0;
  Set().set.Close();
  return 1;
}

void BindSetForm(SetForm& c) {
  const C_EVENT bindings[] = {
      {&c.set, SetOpen, unsigned(CLIB_EV_CREATE)},
      {&c.setOk, SetOk, unsigned(CLIB_EV_CLICKED)},
      {&c.setCancel, SetCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

std::string EDT_AreaText(double squareUnits) { return Num(SGE_RoundOff1_02(squareUnits / 1000000.0, 5)) + " m2"; }

int EDT_AreaSettingDialog(EDT_AreaSetting* io) {
  if (!io) return 0;
  io->accepted = 0;  // a close by the title bar is a Cancel
  g_io = io;
  Set().set.Create();
  g_io = nullptr;
  return io->accepted;
}
