/*
 * Collects elements in phase 0, by single picks or rectangles, and displaces their points by one
 * offset in phase 1. Picks append entries to a fixed-size list, some flagged as moving and the
 * rest kept as context for the preview. Term turns the moving entries into selected points of the
 * project, and Move applies the offset to those points, not to the entries. Each pick has a
 * number, which lets Back Space withdraw the picks one by one. Init clears the collection and also
 * runs after each move, so the command is at once ready for the next stretch.
 */
#include "core/commands/stretch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/commands/layerchange.h"
#include "core/commands/move.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/primwalk.h"
#include "core/database/records.h"
#include "core/database/tables.h"

CAD_StretchComClass StretchCom;

namespace {

constexpr DWORD kPromptPick = 1400, kPromptRect = 1401, kPromptOffset = 1403, kNothing = 1404, kFull = 1405,
                kPromptBase = 1406, kPromptTarget = 1407, kPromptTyped = 1408;
// kZero only absorbs rounding when coordinates are compared; kSmall is the coarser tolerance for
// spline ends, key points and the shortest offset that is previewed.
constexpr double kZero = 1e-10, kSmall = 0.001;
// The square round a key point whose points of the entry's own prim move:
// the length tolerance, so that no point of a neighbour comes along.
constexpr double kKeyMargin = kSmall;

char kLabelX[] = "Ｘ移動量";
char kLabelY[] = "Ｙ移動量";

bool LineLike(char kind) { return kind == 2 || kind == 3 || kind == 8; }
bool SplineKind(char kind) { return kind == 12 || kind == 13 || kind == 14; }

// Source takes the low two bits, kind the bits from 2, element those from 8 and prim the upper 32.
// An element number of 2^24 or more would reach into the prim's bits, so equal keys do not prove
// equal entries and Find compares the four fields again.
uint64_t EntryKey(char source, char kind, LONG prim, LONG element) {
  return (uint64_t(uint32_t(prim)) << 32) ^ (uint64_t(uint32_t(element)) << 8) ^ (uint64_t(uint8_t(kind)) << 2) ^
         uint64_t(uint8_t(source));
}

struct Rect {
  double lx, ly, hx, hy;
  bool In(double x, double y) const {
    // Widened by kZero so that a point on the border counts as inside despite rounding.
    return x >= lx - kZero && x <= hx + kZero && y >= ly - kZero && y <= hy + kZero;
  }
};

// Calls fn(prim, point number, x, y) for every point of the prims the walk
// admits among the candidates, in the current window's drawing coordinates.
template <class Fn>
void ForPoints(CAD_FileData& f, const std::vector<LONG>& prims, Fn fn) {
  if (!CurWindow) return;
  CAD_KeepCurrent keep(f);
  CAD_PrimWalk walk(f, false);
  for (LONG i : prims) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    f.GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
    for (LONG k = 0; k < n; ++k) {
      CAD_PointRec rec;
      if (f.GetPointAt(0, first + k, &rec) < 0) break;
      double x, y;
      if (f.GetPointXY(&t, &rec, &x, &y)) fn(i, k, x, y);
    }
  }
}

// The prims with a point in the rectangle (bounds included), ascending.
std::vector<LONG> PrimsWithPointIn(CAD_FileData& f, const Rect& r) {
  std::vector<LONG> out;
  // The candidates come from a rectangle one unit larger on each side; In then makes the exact
  // test. ForPoints delivers the points of a prim one after another, so comparing with the last
  // stored prim is enough to list each prim once per visit.
  ForPoints(f, CAD_WalkCandidates(f, r.lx - 1, r.ly - 1, r.hx + 1, r.hy + 1), [&](LONG prim, LONG, double x, double y) {
    if ((out.empty() || out.back() != prim) && r.In(x, y)) out.push_back(prim);
  });
  return out;
}

}  // namespace

void CAD_StretchComClass::ShowMode() {
  m_corners = 0;
  if (m_mode == 1) {
    CLI_SetSelPointCursor();
    CLI_OutputMessage(kPromptPick);
  } else {
    CLI_SetSelRectCursor();
    CLI_OutputMessage(kPromptRect);
  }
}

int CAD_StretchComClass::Init() {
  CLI_CommandInit();
  CLI_InitMarker();
  CLI_CloseTerminateButton();
  m_phase = 0;
  m_corners = 0;
  m_count = 0;
  m_pick = 0;
  m_index.clear();
  m_byPrim.clear();
  ShowMode();
  CLI_SetAccelerator(kCollectToggle);
  CLI_ResetSelect();
  if (CurFile) CurFile->ResetSelectPoint();
  m_entries = static_cast<CAD_StretchEntry*>(CLI_AllocateMemory(unsigned(kEntries * sizeof(CAD_StretchEntry))));
  // Reads the mode of the finished run before the next line replaces it. An offset given by clicks
  // is dropped, while a typed one survives: after a typed 50, 0 the mode stays 0 and the next
  // stretch uses 50, 0 again; after two clicks the offset is zero and the mode becomes 1.
  if (m_offsetMode != 0) m_dx = m_dy = 0;
  m_offsetMode = std::fabs(m_dx) < kZero && std::fabs(m_dy) < kZero ? 1 : 0;
  return 0;
}

bool CAD_StretchComClass::Add(char source, char kind, LONG prim, LONG element, bool moves, const double* v,
                              double mx, double my) {
  // The positions stored in m_index and m_byPrim stay valid because entries are only appended
  // until Init; Back Space clears Moves and removes nothing. The list pointer is tested too, since
  // the allocation may have given none.
  if (!m_entries || m_count >= kEntries) return false;
  CAD_StretchEntry& e = m_entries[m_count];
  e.Source = source, e.Kind = kind, e.Prim = prim, e.Element = element;
  e.Moves = moves ? 1 : 0;
  e.Pick = m_pick;
  std::copy(v, v + 7, e.V);
  e.Mx = mx, e.My = my;
  m_index[EntryKey(source, kind, prim, element)].push_back(m_count);
  m_byPrim[prim].push_back(m_count);
  ++m_count;
  return true;
}

int CAD_StretchComClass::Find(char source, char kind, LONG prim, LONG element) const {
  auto it = m_index.find(EntryKey(source, kind, prim, element));
  if (it == m_index.end()) return -1;
  for (int i : it->second) {
    const CAD_StretchEntry& e = m_entries[i];
    if (e.Source == source && e.Kind == kind && e.Prim == prim && e.Element == element) return i;
  }
  return -1;
}

bool CAD_StretchComClass::Enter(char source, char kind, LONG prim, LONG element, bool moves, const double* v,
                                double mx, double my) {
  const int at = Find(source, kind, prim, element);
  if (at >= 0) {
    CAD_StretchEntry& e = m_entries[at];
    // A context entry that now moves takes the current pick number, so that Back Space withdraws
    // it with this pick. One that already moves keeps its older number and outlives the withdrawal
    // of this pick.
    if (moves && !e.Moves) {
      e.Moves = 1;
      e.Pick = m_pick;
      e.Mx = mx, e.My = my;
    }
    return true;
  }
  return Add(source, kind, prim, element, moves, v, mx, my);
}

bool CAD_StretchComClass::AnyOfPick() const {
  // Runs from the newest entry back, where the current pick usually added its own, but goes
  // through the whole list if needed, since Enter may have flagged an old entry.
  for (int i = m_count - 1; i >= 0; --i)
    if (m_entries[i].Pick == m_pick && m_entries[i].Moves) return true;
  return false;
}

int CAD_StretchComClass::PickElement(double x, double y) {
  LONG prim = -1, element = -1;
  double v[7];
  // The result steers LButtonUp: 0 or more ends the click at once, -1 means that entries were
  // collected and AfterPick has to follow.
  const char kind = CLI_ScanElementPoint(x, y, &prim, &element, v, 0);
  if (kind < 0) return 1;
  if (kind == 0) {
    CLI_OutputMessage(kNothing);
    return 0;
  }
  const std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
  const LONG n = LONG(elements.size());
  std::vector<char> moves(size_t(n), 0);
  if (element >= 0 && element < n) {
    moves[size_t(element)] = 1;
    // The other line of a double-line pair (its first line at an even index).
    if (elements[size_t(element)].Kind == 3) {
      // Element 4 is paired with 5, and 5 with 4. The kind is checked as well, so a line without a
      // partner moves alone.
      const LONG partner = element % 2 == 0 ? element + 1 : element - 1;
      if (partner >= 0 && partner < n && elements[size_t(partner)].Kind == 3) moves[size_t(partner)] = 1;
    }
    // The spline point after the picked element moves with it.
    if (element + 1 < n && SplineKind(elements[size_t(element + 1)].Kind)) moves[size_t(element + 1)] = 1;
  }
  // A closed spline: its end and its start are one point and move together.
  for (LONG st = 0; st < n; ++st) {
    if (elements[size_t(st)].Kind != 13) continue;
    LONG end = st + 1;
    while (end < n && elements[size_t(end)].Kind == 14) ++end;
    // From a start of kind 13 the scan passes the points of kind 14 and must arrive at an end of
    // kind 12; any other sequence is left alone.
    if (end >= n || elements[size_t(end)].Kind != 12) continue;
    const double* a = elements[size_t(st)].V;
    const double* b = elements[size_t(end)].V;
    if (std::fabs(a[0] - b[0]) > kSmall || std::fabs(a[1] - b[1]) > kSmall) continue;
    // With the points 0 to 3 of a closed spline, picking 0 flags 0 and 1 above and here also the
    // end 3. Picking 2 flags 2 and 3, and the next line then adds the start 0. Without this the
    // curve would open at its seam.
    if (moves[size_t(st)] && end != element) moves[size_t(end)] = 1;
    if (moves[size_t(end)] && end == element + 1) moves[size_t(st)] = 1;
  }
  for (LONG i = 0; i < n; ++i)
    if (!Add(2, elements[size_t(i)].Kind, prim, i, moves[size_t(i)] != 0, elements[size_t(i)].V)) break;
  return -1;
}

int CAD_StretchComClass::PickRect() {
  const Rect r{std::min(m_x1, m_x2), std::min(m_y1, m_y2), std::max(m_x1, m_x2), std::max(m_y1, m_y2)};
  // Prims lying inside move whole.
  std::vector<LONG> inside;
  // The selection serves only as a means of finding the prims: it is emptied before the query and
  // again after the reading, so that no prim stays selected.
  CLI_ResetSelectPrim();
  CLI_SelectPrimRect(m_x1, m_y1, m_x2, m_y2, 2);
  CLI_StartSelectPrim();
  for (LONG p; (p = CLI_GetSelectPrim()) >= 0;) inside.push_back(p);
  CLI_ResetSelectPrim();
  bool room = true;
  for (LONG p : inside) {
    const std::vector<EDT_Element> elements = EDT_ReadPrimElements(p);
    // Once Enter reports a full list, room stays false and ends every later loop, so the entries
    // made so far are kept and nothing more is added.
    for (size_t i = 0; room && i < elements.size(); ++i)
      room = Enter(2, elements[i].Kind, p, LONG(i), true, elements[i].V);
  }
  // The prims with a point inside: each element by how it lies.
  std::vector<LONG> touched;
  if (room && CurFile) {
    // Sorted for the binary search below, which keeps prims already entered whole from being
    // entered a second time.
    std::sort(inside.begin(), inside.end());
    for (LONG p : PrimsWithPointIn(*CurFile, r))
      if (!std::binary_search(inside.begin(), inside.end(), p)) touched.push_back(p);
  }
  for (LONG p : touched) {
    const std::vector<EDT_Element> elements = EDT_ReadPrimElements(p);
    for (size_t i = 0; room && i < elements.size(); ++i) {
      const EDT_Element& el = elements[i];
      const double* v = el.V;
      if (LineLike(el.Kind)) {
        const bool a = r.In(v[0], v[1]), b = r.In(v[2], v[3]);
        if (a && b)
          room = Enter(2, el.Kind, p, LONG(i), true, v);
        else if (a || b)
          room = Enter(3, el.Kind, p, LONG(i), true, v, a ? v[0] : v[2], a ? v[1] : v[3]);
        else
          room = Enter(2, el.Kind, p, LONG(i), false, v);
      } else if (SplineKind(el.Kind) || el.Kind == 9) {
        // One entry is one point here, so its first coordinate pair decides. Points outside are
        // entered too, because Preview draws the spline through all of its points.
        room = Enter(2, el.Kind, p, LONG(i), r.In(v[0], v[1]), v);
      } else if (el.Kind != 15 && el.Kind != 1) {
        double box[4];
        double vv[7];
        std::copy(v, v + 7, vv);
        // The other kinds have no end to stretch: they move only when both corners of their
        // bounding box are inside, and otherwise they are not listed.
        if (CLI_GetPrimDataRect(el.Kind, vv, &box[0], &box[1], &box[2], &box[3], 0, 0) &&
            r.In(box[0], box[1]) && r.In(box[2], box[3]))
          room = Enter(2, el.Kind, p, LONG(i), true, v);
      }
    }
  }
  m_corners = 0;
  return -1;
}

void CAD_StretchComClass::AfterPick(int before) {
  // The number advances only when the pick made something move, so Back Space never spends a step
  // on a pick without effect.
  if (AnyOfPick())
    ++m_pick;
  else
    CLI_OutputMessage(kNothing);
  if (m_count >= kEntries) CLI_OutputMessage(kFull);
  if (before == 0 && m_count > 0) CLI_OpenTerminateButton("ストレッチ", "終了");
  Mark();
}

int CAD_StretchComClass::LButtonUp(double x, double y) {
  if (!m_entries) return 0;
  if (m_phase == 1) {
    // With a typed offset any click carries out the move. Otherwise the first click gives the base
    // and the second the target: base 10, 10 and target 40, 25 give 30, 15.
    if (m_offsetMode == 0) {
      Move();
      return 1;
    }
    if (m_offsetMode == 1) {
      m_bx = x, m_by = y;
      m_offsetMode = 2;
      CLI_OutputMessage(kPromptTarget);
      return 0;
    }
    m_dx = x - m_bx, m_dy = y - m_by;
    Move();
    return 1;
  }
  if (m_count >= kEntries) {
    CLI_OutputMessage(kFull);
    return 0;
  }
  const int before = m_count;
  if (m_mode == 1) {
    const int r = PickElement(x, y);
    if (r >= 0) return r;
  } else {
    if (m_corners == 0) {
      m_x1 = x, m_y1 = y;
      m_corners = 1;
      return 0;
    }
    // A second corner in line with the first spans no area; it is ignored and the first corner
    // stays.
    if (std::fabs(x - m_x1) < kZero || std::fabs(y - m_y1) < kZero) return 0;
    m_x2 = x, m_y2 = y;
    PickRect();
  }
  AfterPick(before);
  return 1;
}

void CAD_StretchComClass::Mark() {
  CLI_InitMarker();
  // Lines meeting in one point share their moving end; the set lets that point be marked once.
  std::set<std::pair<double, double>> ends;
  for (int i = 0; i < m_count; ++i) {
    CAD_StretchEntry& e = m_entries[i];
    if (!e.Moves) continue;
    if (e.Source == 3) {
      if (ends.insert({e.Mx, e.My}).second) CLI_PointMarker(e.Mx, e.My, 1.0);
      continue;
    }
    if (SplineKind(e.Kind))
      CLI_PointMarker(e.V[0], e.V[1], 1.0);
    else
      EDT_MarkElement(e.Kind, e.V, nullptr);
  }
  CLI_IndicateMarker();
}

int CAD_StretchComClass::LButtonUpMove(double x, double y) {
  if (m_phase == 0) {
    if (m_mode == 2 && m_corners == 1) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
    return 1;
  }
  // Only a given base point makes the offset follow the pointer. In the typed mode Preview shows
  // the fixed offset wherever the pointer is.
  if (m_offsetMode == 2) m_dx = x - m_bx, m_dy = y - m_by;
  Preview();
  return 1;
}

int CAD_StretchComClass::BackSpace(double, double) {
  if (m_phase == 1) {
    // The entries survive the return to collecting. The selected points can be dropped because
    // Term builds them anew from the entries.
    m_phase = 0;
    CLI_OpenTerminateButton("ストレッチ", "終了");
    if (CurFile) CurFile->ResetSelectPoint();
    if (m_offsetMode == 2) m_offsetMode = 1;
    ShowMode();
    return 1;
  }
  if (m_mode == 2 && m_corners == 1) {
    m_corners = 0;
    return 1;
  }
  if (m_pick > 0) {
    // m_pick is the number of the next pick: after two picks it is 2, so it becomes 1 and the
    // entries numbered 1 stop moving. They remain in the list as context, and Enter can flag them
    // again.
    --m_pick;
    for (int i = 0; i < m_count; ++i)
      if (m_entries[i].Pick == m_pick) m_entries[i].Moves = 0;
  }
  bool any = false;
  for (int i = 0; i < m_count && !any; ++i) any = m_entries[i].Moves != 0;
  if (any) {
    Mark();
    Preview();
  } else {
    Init();
  }
  return 1;
}

int CAD_StretchComClass::ShortCut(int item) {
  switch (item) {
    case kCollectRestart: Init(); return 1;
    case kCollectToggle: m_mode = m_mode == 1 ? 2 : 1; break;
    case kCollectPicks: m_mode = 1; break;
    case kCollectRects: m_mode = 2; break;
    default: return 1;
  }
  // During phase 1 only the mode is stored; its prompt and cursor appear when Back Space returns
  // to collecting. ShowMode also drops a first corner already given.
  if (m_phase == 0) ShowMode();
  return 1;
}

void CAD_StretchComClass::SelectPoints() {
  if (!CurFile) return;
  CAD_FileData& f = *CurFile;
  f.ResetSelectPoint();
  // The key points of the moving entries by prim: a point of a prim moves
  // when it lies on one of that prim's own key points, so that no point of
  // a neighbour comes along.
  std::unordered_map<LONG, std::vector<std::pair<double, double>>> keys;
  for (int i = 0; i < m_count; ++i) {
    const CAD_StretchEntry& e = m_entries[i];
    if (!e.Moves) continue;
    std::vector<std::pair<double, double>>& k = keys[e.Prim];
    // Of a source-3 line only the end inside the rectangle becomes a key, so its other end stays
    // where it is.
    if (e.Source == 3) {
      k.push_back({e.Mx, e.My});
    } else if (LineLike(e.Kind)) {
      k.push_back({e.V[0], e.V[1]});
      k.push_back({e.V[2], e.V[3]});
    } else if (e.Kind != 6 && e.Kind != 15) {
      k.push_back({e.V[0], e.V[1]});
    }
  }
  std::vector<LONG> prims;
  for (auto& [prim, k] : keys) {
    std::sort(k.begin(), k.end());
    prims.push_back(prim);
  }
  std::sort(prims.begin(), prims.end());
  ForPoints(f, prims, [&](LONG prim, LONG point, double x, double y) {
    const std::vector<std::pair<double, double>>& k = keys[prim];
    // The keys are sorted by x, then y. The search jumps to the first key with x inside the margin
    // (-1e300 lies below any usual y), the loop stops past the margin, and only y is left to
    // compare.
    for (auto it = std::lower_bound(k.begin(), k.end(), std::make_pair(x - kKeyMargin, -1e300));
         it != k.end() && it->first <= x + kKeyMargin; ++it)
      if (std::fabs(it->second - y) <= kKeyMargin) {
        cad::Append(f.m_selPoints, CAD_SelPoint{prim, point});
        // Leaving at the first match keeps a point near several keys from being selected twice,
        // which would list it twice for the move.
        return;
      }
  });
}

int CAD_StretchComClass::Term() {
  // Refused without entries, and also in phase 1, where the points are already selected.
  if (m_count == 0 || m_phase != 0) return 0;
  CLI_CloseTerminateButton();
  CLI_ResetSelPointCursor();
  m_phase = 1;
  CLI_OutputMessage(m_offsetMode == 0 ? kPromptTyped : kPromptBase);
  SelectPoints();
  Preview();
  return 1;
}

int CAD_StretchComClass::Tab(double, double) {
  if (m_phase != 1) return 1;
  Preview();
  CLI_OutputMessage(std::fabs(m_dx) < kZero && std::fabs(m_dy) < kZero ? kPromptBase : kPromptOffset);
  return 1;
}

void CAD_StretchComClass::Preview() {
  // Move uses the finer kZero, so an offset of 0.0005 is carried out although nothing is shown for
  // it.
  if (std::fabs(m_dx) < kSmall && std::fabs(m_dy) < kSmall) return;
  const double dx = m_dx, dy = m_dy;
  auto same = [](double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) < kZero && std::fabs(ay - by) < kZero;
  };
  // Spline points by prim and element, moving when any entry of them moves.
  std::map<std::pair<LONG, LONG>, std::pair<const CAD_StretchEntry*, bool>> splines;
  for (int i = 0; i < m_count; ++i) {
    const CAD_StretchEntry& e = m_entries[i];
    if (SplineKind(e.Kind)) {
      auto& s = splines[{e.Prim, e.Element}];
      if (!s.first) s.first = &e;
      // The same spline point can be listed by several picks, once as context and once moving.
      // They are merged here, and the map's order by prim and element gives the points in the
      // sequence of the curve.
      s.second = s.second || e.Moves;
      continue;
    }
    if (!e.Moves) continue;
    double v[7];
    std::copy(e.V, e.V + 7, v);
    if (e.Source == 3) {
      // Mx, My was copied from one of the two ends, so if it is not the first it is the second.
      if (same(v[0], v[1], e.Mx, e.My))
        v[0] += dx, v[1] += dy;
      else
        v[2] += dx, v[3] += dy;
      CLI_PrimRubber(e.Kind, v);
      continue;
    }
    v[0] += dx, v[1] += dy;
    if (LineLike(e.Kind)) {
      v[2] += dx, v[3] += dy;
      // The lines of the prim that stay, each drawn with the end it shares
      // with this one displaced: connected lines are seen stretched.
      auto it = m_byPrim.find(e.Prim);
      if (it != m_byPrim.end())
        for (int k : it->second) {
          const CAD_StretchEntry& o = m_entries[k];
          // Only whole-element entries of the same kind that stay are considered; lines that move
          // are drawn in their own turn.
          if (o.Moves || o.Kind != e.Kind || o.Source != 2) continue;
          double w[7];
          std::copy(o.V, o.V + 7, w);
          bool shared = false;
          for (int end = 0; end < 2; ++end)
            for (int own = 0; own < 2; ++own)
              if (same(o.V[2 * end], o.V[2 * end + 1], e.V[2 * own], e.V[2 * own + 1])) {
                w[2 * end] += dx, w[2 * end + 1] += dy;
                shared = true;
              }
          if (shared) CLI_PrimRubber(o.Kind, w);
        }
    }
    CLI_PrimRubber(e.Kind, v);
  }
  // Each spline from its start to its end, its moving points displaced.
  std::vector<double> xs, ys;
  bool moving = false;
  LONG prim = -1;
  for (const auto& [key, s] : splines) {
    const CAD_StretchEntry& e = *s.first;
    // A start point or another prim begins a new curve, so points of an unfinished one never run
    // into the next.
    if (e.Kind == 13 || key.first != prim) {
      xs.clear(), ys.clear();
      moving = false;
      prim = key.first;
    }
    xs.push_back(e.V[0] + (s.second ? dx : 0));
    ys.push_back(e.V[1] + (s.second ? dy : 0));
    moving = moving || s.second;
    if (e.Kind == 12) {
      // Drawn at the end point only, and only if some point of the curve moves; a single point
      // gives no curve.
      if (moving && xs.size() > 1) CLI_SplineRubber(LONG(xs.size()), xs.data(), ys.data(), 1.0);
      xs.clear(), ys.clear();
      moving = false;
    }
  }
}

void CAD_StretchComClass::Move() {
  // A move of no length (the target clicked on the base point) changes
  // nothing: rewriting the prims would mark the project changed and leave
  // an undo step that undoes nothing.
  const bool none = std::fabs(m_dx) < kZero && std::fabs(m_dy) < kZero;
  // Init must come after the move: it clears the selected points that the move works on.
  if (!none && CLI_CountSelectPoint() != 0) CLI_MovePoint(m_dx, m_dy);
  Init();
}

CAD_StretchComClass::CAD_StretchComClass() {
  // The fields point at the members themselves, so m_dx and m_dy serve typed and clicked offsets
  // alike.
  m_fields = {DRW_Typed(kLabelX, &m_dx), DRW_Typed(kLabelY, &m_dy)};
  m_rightMenu = &EDT_CollectingMenu;
}

void CAD_StretchComClass::SetParam(double* values) {
  DRW_StepComClass::SetParam(values);
  // The typed values choose the mode anew: two zeros ask for the two clicks, anything else makes
  // the next click in phase 1 carry out the move.
  m_offsetMode = std::fabs(m_dx) < kZero && std::fabs(m_dy) < kZero ? 1 : 0;
}
