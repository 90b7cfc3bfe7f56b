/*
 * Reads solids, traces, splines, construction lines, tolerance frames and viewports from DXF
 * groups or DWG bits into m_record, and encodes the bodies of splines, tolerances and viewports
 * back to DWG. The DXF path checks the entity name, sets defaults and then has the groups taken
 * one at a time by TakeGroup; the DWG path fills the same fields from a bit stream, where the
 * order of the reads is the format. Where a record field is a pointer to an array or text, the
 * storage is a member of the entity object, so pointer, count and member have to change together,
 * through the Set methods. Handles read from DWG stay unresolved until ResolveOwn.
 */
#include "exchange/r13/r13curves.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13eed.h"
#include "exchange/r13/r13entitydwg.h"
#include "exchange/r13/r13entityhelp.h"
#include "exchange/r13/r13handles.h"

using namespace kdw13;

namespace {
// The bits of the record that the reader has not read yet.
int64_t BitsLeft(const CBitReader& r) { return (int64_t(r.GetSize()) - r.GetBytePos()) * 8 - r.GetBitPos(); }

void Set3(double* p, double x, double y, double z) {
  p[0] = x;
  p[1] = y;
  p[2] = z;
}
}  // namespace

// ---- SOLID and TRACE ----------------------------------------------------------------

int CR13EntSolid::ReadDxf(char* name) {
  // One reader serves both classes: the type given at construction decides which entity name is
  // accepted here.
  const short type = m_record.common.type;
  if (!Is(name, type == CDB_TRACE ? "TRACE" : "SOLID")) return 0;
  DxfDefaults(type);
  if (!ReadDxfGroups(name, true, true)) return 0;
  // The plane's height is a corner's z whatever group 38 said.
  CDB_TRACE_ENTITY_type& s = m_record.trace;
  s.elevation = type == CDB_TRACE ? s.corner4[2] : s.corner1[2];
  return 1;
}

// Point returns true once it has taken the group, so the chain stops at the corner the code
// belongs to and other codes fall through unused.
void CR13EntSolid::TakeGroup(short code, const char* v) {
  CDB_TRACE_ENTITY_type& s = m_record.trace;
  Point(code, 10, v, s.corner1) || Point(code, 11, v, s.corner2) || Point(code, 12, v, s.corner3) ||
      Point(code, 13, v, s.corner4);
}

// The body stores the height once and each corner as x and y alone, so the elevation has to be
// read before the corners, whose z it supplies.
void CR13EntSolid::ReadDwgBody(CBitReader& r) {
  CDB_TRACE_ENTITY_type& s = m_record.trace;
  s.thickness = r.ReadBitDouble();
  s.elevation = r.ReadBitDouble();
  for (double* corner : {s.corner1, s.corner2, s.corner3, s.corner4}) {
    corner[0] = r.ReadRawDouble();
    corner[1] = r.ReadRawDouble();
    corner[2] = s.elevation;
  }
  for (double& x : s.extrusion) x = r.ReadBitDouble();
}

// ---- SPLINE -------------------------------------------------------------------------

void CR13EntSpline::SetKnots(int n) {
  // A negative count from the file is treated as zero. The assignment may move the storage, so the
  // record's pointer is taken anew each time, and it is null for an empty array.
  CDB_SPLINE_ENTITY_type& s = m_record.spline;
  m_knots.assign(size_t(std::max(n, 0)), 0.0);
  s.knot_count = int16_t(m_knots.size());
  s.knots = m_knots.empty() ? nullptr : m_knots.data();
  m_knotAt = 0;
}

void CR13EntSpline::SetControls(int n) {
  CDB_SPLINE_ENTITY_type& s = m_record.spline;
  // Each control point takes four doubles, x, y, z and weight, so 3 points make 12 entries and the
  // count is recovered as 12 / 4.
  m_controls.assign(size_t(std::max(n, 0)) * 4, 0.0);
  s.control_count = int16_t(m_controls.size() / 4);
  s.control_points = m_controls.empty() ? nullptr : m_controls.data();
  // Points and weights fill the same array with separate positions, and both begin again with a
  // new count.
  m_controlAt = m_weightAt = 0;
  m_controlsOn = s.control_count > 0;
}

void CR13EntSpline::SetFits(int n) {
  CDB_SPLINE_ENTITY_type& s = m_record.spline;
  m_fits.assign(size_t(std::max(n, 0)) * 3, 0.0);
  s.fit_count = int16_t(m_fits.size() / 3);
  s.fit_points = m_fits.empty() ? nullptr : m_fits.data();
  m_fitAt = 0;
  m_fitsOn = s.fit_count > 0;
}

int CR13EntSpline::ReadDxf(char* name) {
  if (!Is(name, "SPLINE")) return 0;
  DxfDefaults(CDB_SPLINE);
  // Emptying the arrays also clears the positions and the storing flags, so points or knots that
  // come before their count group are dropped rather than written into old storage.
  SetKnots(0);
  SetControls(0);
  SetFits(0);
  m_record.spline.scenario = 0;
  m_record.spline.weights_present = 0;
  return ReadDxfGroups(name, true, true);
}

void CR13EntSpline::TakeGroup(short code, const char* v) {
  CDB_SPLINE_ENTITY_type& s = m_record.spline;
  // A count group starts its array again, zero-filled, from its first
  // entry. Group 10 (11) starts the next point, whose y and z follow; the
  // weights come in their own order, after each point or after them all.
  switch (code) {
    case 70:
      // Bit 4 marks a rational curve. Group 41 is stored only while that bit is set, so this group
      // has to come before the weights.
      s.flags = Int(v);
      s.weights_present = (s.flags & 4) ? 1 : 0;
      break;
    case 71: s.degree = Int(v); break;
    case 72: SetKnots(Int(v)); break;
    case 73: SetControls(Int(v)); break;
    case 74: SetFits(Int(v)); break;
    case 42: s.knot_tolerance = Real(v); break;
    case 43: s.control_tolerance = Real(v); break;
    case 44: s.fit_tolerance = Real(v); break;
    case 40:
      // Knots beyond the announced count are dropped; the count fixes the size of the array.
      if (m_knotAt < s.knot_count) m_knots[size_t(m_knotAt++)] = Real(v);
      break;
    case 10:
      // Once a point comes beyond the count the flag stays off until the next group 73. Without
      // it, the y and z of the surplus point would overwrite those of the last stored one.
      m_controlsOn = m_controlsOn && m_controlAt < s.control_count;
      if (!m_controlsOn) break;
      m_controls[size_t(m_controlAt) * 4] = Real(v);
      // Weight 1 unless its weight came first.
      if (m_controlAt >= m_weightAt) m_controls[size_t(m_controlAt) * 4 + 3] = 1.0;
      ++m_controlAt;
      break;
    case 20:
    case 30:
      // Group 10 has already moved the position on, so y and z go to the point before it. The code
      // gives the offset: 20 / 10 - 1 is 1 for y, 30 / 10 - 1 is 2 for z.
      if (m_controlsOn && m_controlAt > 0) m_controls[size_t(m_controlAt - 1) * 4 + size_t(code / 10 - 1)] = Real(v);
      break;
    case 41:
      // The nth weight belongs to the nth point, wherever it stands among the groups. With three
      // weights ahead of the points, m_weightAt is 3, and points 0 to 2 leave their weights alone
      // when they arrive.
      if ((s.flags & 4) && m_weightAt < s.control_count) m_controls[size_t(m_weightAt++) * 4 + 3] = Real(v);
      break;
    case 11:
      // As for control points, a surplus fit point switches storing off so that its y and z are
      // not put into the last one kept.
      m_fitsOn = m_fitsOn && m_fitAt < s.fit_count;
      if (m_fitsOn) m_fits[size_t(m_fitAt++) * 3] = Real(v);
      break;
    case 21:
    case 31:
      if (m_fitsOn && m_fitAt > 0) m_fits[size_t(m_fitAt - 1) * 3 + size_t(code / 10 - 1)] = Real(v);
      break;
    default: Point(code, 12, v, s.start_tangent) || Point(code, 13, v, s.end_tangent); break;
  }
}

// The scenario read first decides the rest of the layout: 2 is a curve by fit points, 1 one by
// knots and control points, and other values are refused. As nothing is returned, a refusal is
// told through m_bodyRefused.
void CR13EntSpline::ReadDwgBody(CBitReader& r) {
  CDB_SPLINE_ENTITY_type& s = m_record.spline;
  // Each a bit short of one byte: its low five bits.
  r.ReadBits(5);
  // In its one-byte form a bit short is a two-bit code and eight bits of value. The five bits
  // skipped before this are the code and the top three bits; for the value 2, 01000 is skipped and
  // 00010 is read.
  s.scenario = int16_t(r.ReadBits(5));
  r.ReadBits(5);
  s.degree = int16_t(r.ReadBits(5));
  // Emptied before any count is read, so that a refused body leaves no arrays from an earlier
  // read.
  SetKnots(0);
  SetControls(0);
  SetFits(0);
  if (s.scenario == 2) {
    s.fit_tolerance = r.ReadBitDouble();
    r.Read3BitDouble(s.start_tangent);
    r.Read3BitDouble(s.end_tangent);
    const int n = r.ReadBitShort();
    // A count comes from the file: a point takes six bits at the least.
    if (n < 0 || int64_t(n) * 6 > BitsLeft(r)) {
      m_bodyRefused = true;
      return;
    }
    // Sized only after the check, so a false count cannot ask for more memory than the remaining
    // bits could account for.
    SetFits(n);
    for (int i = 0; i < n; ++i) r.Read3BitDouble(&m_fits[size_t(i) * 3]);
    return;
  }
  if (s.scenario != 1) {
    m_bodyRefused = true;
    return;
  }
  // Rational, closed, periodic.
  const int bits = int(r.ReadBits(3));
  // The stored order differs from that of the DXF flags, where 1 is closed, 2 periodic and 4
  // rational. Bits 110, rational and closed, become 4 + 1 = 5.
  s.flags = int16_t((bits & 4 ? 4 : 0) | (bits & 2 ? 1 : 0) | (bits & 1 ? 2 : 0));
  s.knot_tolerance = r.ReadBitDouble();
  s.control_tolerance = r.ReadBitDouble();
  // Both counts and the weight bit come before the arrays, so the size of everything that follows
  // can be checked at once. For 100 knots and 50 weighted points at least 100 * 2 + 50 * 8 = 600
  // bits must be left.
  const int knots = r.ReadBitShort(), controls = r.ReadBitShort();
  const int weighted = r.ReadBit();
  // A knot takes two bits at the least, a point six, a weight two more.
  if (knots < 0 || controls < 0 || int64_t(knots) * 2 + int64_t(controls) * (weighted ? 8 : 6) > BitsLeft(r)) {
    m_bodyRefused = true;
    return;
  }
  SetKnots(knots);
  SetControls(controls);
  s.weights_present = int16_t(weighted);
  for (double& k : m_knots) k = r.ReadBitDouble();
  for (int i = 0; i < controls; ++i) {
    double* p = &m_controls[size_t(i) * 4];
    r.Read3BitDouble(p);
    // Points without stored weights still get a fourth value of 1, so the array has the same step
    // of four doubles either way.
    p[3] = weighted ? r.ReadBitDouble() : 1.0;
  }
}

// The arrays are copied before the base class takes the record, because the caller's pointers may
// lead into this object's own vectors, as those of a record handed out do. A null record is
// refused with nothing changed.
int CR13EntSpline::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  const CDB_SPLINE_ENTITY_type& c = in->spline;
  auto copy = [](const double* from, int n, int width) {
    return from && n > 0 ? std::vector<double>(from, from + size_t(n) * size_t(width)) : std::vector<double>();
  };
  std::vector<double> knots = copy(c.knots, c.knot_count, 1), controls = copy(c.control_points, c.control_count, 4),
                      fits = copy(c.fit_points, c.fit_count, 3);
  const int ok = CR13Entity::SetRecord(in, owner, previous);
  // Whatever the link's result, the record holds its own arrays.
  m_knots.swap(knots);
  // After the swaps the locals hold the former arrays, which are freed on return.
  m_controls.swap(controls);
  m_fits.swap(fits);
  CDB_SPLINE_ENTITY_type& s = m_record.spline;
  s.knot_count = int16_t(m_knots.size());
  s.control_count = int16_t(m_controls.size() / 4);
  s.fit_count = int16_t(m_fits.size() / 3);
  s.knots = m_knots.empty() ? nullptr : m_knots.data();
  s.control_points = m_controls.empty() ? nullptr : m_controls.data();
  s.fit_points = m_fits.empty() ? nullptr : m_fits.data();
  return ok;
}

// ---- XLINE --------------------------------------------------------------------------

int CR13EntXline::ReadDxf(char* name) {
  if (!Is(name, "XLINE")) return 0;
  DxfDefaults(CDB_XLINE);
  // Its extrusion groups are not its own: (0, 0, 1) stays.
  return ReadDxfGroups(name, false, true);
}

// ---- TOLERANCE ----------------------------------------------------------------------

void CR13EntTolerance::SetText(const char* text) {
  // The record points into m_text itself, so the pointer is good only until the string is next
  // changed; for that reason text is set through here. A null text becomes an empty one, and the
  // record's pointer is never null afterwards.
  m_text = text ? text : "";
  m_record.tolerance.text = &m_text[0];
}

int CR13EntTolerance::ReadDxf(char* name) {
  if (!Is(name, "TOLERANCE")) return 0;
  DxfDefaults(CDB_TOLERANCE);
  CDB_TOLERANCE_ENTITY_type& t = m_record.tolerance;
  // These defaults stand when their groups are absent: the STANDARD style, the x axis as direction
  // and an empty text.
  m_styleHandle = TableHandle(m_drawing, 69, "STANDARD");
  Set3(t.direction, 1, 0, 0);
  SetText("");
  if (!ReadDxfGroups(name, true, true)) return 0;
  // The frame's extrusion groups give its normal; the common extrusion
  // stays (0, 0, 1) as in a DWG one.
  std::memcpy(t.point3, t.extrusion, sizeof t.point3);
  Set3(t.extrusion, 0, 0, 1);
  return 1;
}

void CR13EntTolerance::TakeGroup(short code, const char* v) {
  CDB_TOLERANCE_ENTITY_type& t = m_record.tolerance;
  if (Point(code, 10, v, t.point) || Point(code, 11, v, t.direction)) return;
  if (code == 1) SetText(v);
  if (code == 3) m_styleHandle = TableHandle(m_drawing, 69, v);
}

void CR13EntTolerance::ReadDwgBody(CBitReader& r) {
  CDB_TOLERANCE_ENTITY_type& t = m_record.tolerance;
  // The value is not used, but it has to be read to bring the reader to the height.
  r.ReadBitShort();
  t.height = r.ReadBitDouble();
  t.gap = r.ReadBitDouble();
  r.Read3BitDouble(t.point);
  r.Read3BitDouble(t.direction);
  r.Read3BitDouble(t.point3);
  // The text comes as an array that the caller must free; SetText makes the entity's own copy
  // first.
  std::unique_ptr<char[]> text(r.ReadText());
  SetText(text.get());
}

void CR13EntTolerance::ReadDwgHandles(CBitReader& r) { m_styleHandle = HandleText(r); }

void CR13EntTolerance::ResolveOwn() {
  CDB_TOLERANCE_ENTITY_type& t = m_record.tolerance;
  // The position in the drawing's own style table is moved up by the base of its external
  // reference: with a base of 10, entry 3 becomes 13.
  t.dimstyle = short(IndexOf(m_drawing, 69, m_styleHandle) + XrefBase(m_drawing, KDW_XT_DIMSTYLE));
}

int CR13EntTolerance::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  CR13SymbolTable* styles = m_drawing->GetTable(69);
  const short index = in->tolerance.dimstyle;
  // The style is looked up before anything is stored, so an index without a handle sets the error
  // and leaves the entity as it was.
  const char* style = styles && index >= 0 ? styles->GetHandleByIndex(index) : nullptr;
  if (!style) {
    m_drawing->SetError(-431);
    return 0;
  }
  // Handle and text are taken as strings of their own before the base call, which may replace the
  // record they were reached through.
  const std::string handle = style, text = in->tolerance.text ? in->tolerance.text : "";
  const int ok = CR13Entity::SetRecord(in, owner, previous);
  // The record never keeps the caller's text.
  SetText(text.c_str());
  m_styleHandle = handle;
  return ok;
}

// ---- VIEWPORT -----------------------------------------------------------------------

CR13EntViewport::CR13EntViewport(CR13Drawing* drawing) : CR13Entity(drawing, CDB_VIEWPORT) {
  CDB_VIEWPORT_ENTITY_type& v = m_record.viewport;
  // Without a drawing there is no chain to join and no number to take.
  if (!drawing) return;
  // The status starts out equal to the number; DXF groups 68 and 69 can later replace each of them
  // separately.
  v.viewport_status = v.viewport_id = drawing->GetViewports().NextNumber();
  drawing->GetViewports().Append(this);
}

void CR13EntViewport::SetFrozen(const int16_t* layers, int n) {
  // With n zero the pointer may be null, as data() of an empty vector can be, since the range is
  // then empty. The record's pointer is null for an empty list.
  m_frozen.assign(layers, layers + std::max(n, 0));
  m_record.viewport.frozen_count = int16_t(m_frozen.size());
  m_record.viewport.frozen_layers = m_frozen.empty() ? nullptr : m_frozen.data();
}

int CR13EntViewport::ReadDxf(char* name) {
  if (!Is(name, "VIEWPORT")) return 0;
  DxfDefaults(CDB_VIEWPORT);
  // Its line type scale and visibility are not its own.
  return ReadDxfGroups(name, true, false);
}

void CR13EntViewport::TakeGroup(short code, const char* v) {
  CDB_VIEWPORT_ENTITY_type& p = m_record.viewport;
  if (Point(code, 10, v, p.center)) return;
  if (code == 40) p.width = Real(v);
  if (code == 41) p.height = Real(v);
  // Status and number are each held twice, in the entity and in its embedded view record, and both
  // are set together.
  if (code == 68) p.vport.status = p.viewport_status = Int(v);
  if (code == 69) p.vport.id = p.viewport_id = Int(v);
}

void CR13EntViewport::ReadDwgBody(CBitReader& r) {
  CDB_VIEWPORT_ENTITY_type& p = m_record.viewport;
  r.Read3BitDouble(p.center);
  p.width = r.ReadBitDouble();
  p.height = r.ReadBitDouble();
}

// The reference is kept as the code and value it was read with, and WriteDwgHandles puts out the
// same pair.
void CR13EntViewport::ReadDwgHandles(CBitReader& r) {
  KDW_HandleRef ref{0, 0};
  r.ReadHandleRef(&ref);
  m_record.viewport.entity_header_code = ref.code;
  m_record.viewport.entity_header = ref.value;
}

void CR13EntViewport::ResolveOwn() { ReadViewportData(); }

// Walks the values in their fixed order and stops at the first of another kind; fields set up to
// then keep their new values. The kinds are the extended data group codes less 1000: 0 a string, 2
// a brace, 3 a layer, 10 a point, 40 a real, 70 a short.
void CR13EntViewport::ReadViewportData() {
  CDB_VIEWPORT_ENTITY_type& p = m_record.viewport;
  if (!p.eed || p.eed_size <= 0) return;
  KDW_EedRef ref;
  ref.block = p.eed;
  ref.length = uint16_t(p.eed_size);
  CEntityEED eed(ref, m_drawing);
  if (!eed.FirstApp()) return;
  CDB_VPORT_TBL_type& w = p.vport;
  CDB_EED_VALUES v;
  short code = 0;
  // The next value when it is of that kind.
  auto next = [&](short kind) { return eed.NextValue(&code, v.text) && code == kind; };
  if (!next(0)) return;
  // The marker field holds five characters.
  std::memset(p.app_text, 0, sizeof p.app_text);
  // Copied at once, because each further call to next is handed the same text field again.
  std::strncpy(p.app_text, v.text, sizeof p.app_text - 1);
  if (!next(2) || !next(70)) return;
  p.eed_version = v.shortval;
  if (!next(10)) return;
  std::memcpy(w.target, v.point, sizeof w.target);
  if (!next(10)) return;
  std::memcpy(w.view_dir, v.point, sizeof w.view_dir);
  // The list gives the fields in the order their values are stored, so rearranging it would put
  // values into the wrong fields; the two lists after it work the same way.
  for (double* real :
       {&w.twist, &w.view_height, &w.view_center[0], &w.view_center[1], &w.lens_length, &w.front_clip, &w.back_clip}) {
    if (!next(40)) return;
    *real = v.realval;
  }
  for (int16_t* flag : {&w.view_mode, &w.circle_zoom, &w.fast_zoom, &w.ucs_icon, &w.snap_on, &w.grid_on, &w.snap_style,
                        &w.snap_isopair}) {
    if (!next(70)) return;
    *flag = v.shortval;
  }
  for (double* real : {&w.snap_angle, &w.snap_base[0], &w.snap_base[1], &w.snap_spacing[0], &w.snap_spacing[1],
                       &w.grid_spacing[0], &w.grid_spacing[1]}) {
    if (!next(40)) return;
    *real = v.realval;
  }
  if (!next(70)) return;
  p.hidden_plot = v.shortval;
  if (!next(2)) return;
  // However many layers are frozen in it.
  std::vector<int16_t> frozen;
  while (next(3)) frozen.push_back(v.shortval);
  // Reached only when the whole sequence before the layers matched; otherwise the former list
  // stays.
  SetFrozen(frozen.data(), int(frozen.size()));
}

// At this point the copy may still share the entity's array. Giving it its own lets it outlive the
// entity and be freed without touching m_frozen.
void CR13EntViewport::CopyTexts(CDB_ENTITY* out) {
  // The copy's frozen layers are its own (KDW_FreeEntityCopy frees them).
  CDB_VIEWPORT_ENTITY_type& v = out->viewport;
  if (v.frozen_count <= 0 || !v.frozen_layers) {
    v.frozen_layers = nullptr;
    return;
  }
  auto* own = new int16_t[size_t(v.frozen_count)];
  std::memcpy(own, v.frozen_layers, sizeof(int16_t) * size_t(v.frozen_count));
  v.frozen_layers = own;
}

int CR13EntViewport::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  const CDB_VIEWPORT_ENTITY_type& c = in->viewport;
  // Taken before the base call for the same reason as a spline's arrays: the caller's list may be
  // this entity's own.
  std::vector<int16_t> frozen;
  if (c.frozen_layers && c.frozen_count > 0) frozen.assign(c.frozen_layers, c.frozen_layers + c.frozen_count);
  const int ok = CR13Entity::SetRecord(in, owner, previous);
  SetFrozen(frozen.data(), int(frozen.size()));
  return ok;
}

namespace kadwix_fuzz {
void R13CurveRecordRead(CR13Drawing& d) {
  CR13EntSolid solid(&d);
  CR13EntTrace trace(&d);
  CR13EntSpline spline(&d);
  CR13EntXline xline(&d);
  CR13EntTolerance tolerance(&d);
  CR13EntViewport viewport(&d);
  // The list's type is written out because the addresses are of different classes and would not
  // deduce to a common one.
  for (CR13Entity* e : std::initializer_list<CR13Entity*>{&solid, &trace, &spline, &xline, &tolerance, &viewport}) {
    // A failed read has given out no copy, so there is nothing to free.
    if (!e->ReadDwg()) continue;
    CDB_ENTITY out;
    e->CopyRecord(&out);
    KDW_FreeEntityCopy(&out);
  }
}
}  // namespace kadwix_fuzz

// ---- DWG writing: the type data from the values, through the encoders ----

int CR13EntSpline::WriteDwgBody(CBitWriter& w) {
  const CDB_SPLINE_ENTITY_type& s = m_record.spline;
  KDW_DwgSpline d;
  // A spline from DXF has no scenario of its own: its control points if
  // it has them.
  d.scenario = s.scenario == 1 || s.scenario == 2 ? s.scenario : s.control_count > 0 || s.fit_count <= 0 ? 1 : 2;
  d.degree = s.degree;
  d.flags = s.flags;
  // A rational curve is written with weights even if its record says none are present; the reader
  // has put 1 in the fourth place of each point.
  d.weighted = s.weights_present || (s.flags & 4);
  d.knotTolerance = s.knot_tolerance;
  d.ctrlTolerance = s.control_tolerance;
  d.fitTolerance = s.fit_tolerance;
  d.startTangent = s.start_tangent;
  d.endTangent = s.end_tangent;
  d.knotCount = s.knot_count;
  d.ctrlCount = s.control_count;
  d.fitCount = s.fit_count;
  // The description only borrows the record's arrays, which have to stay unchanged until the
  // encoder returns.
  d.knots = s.knots;
  d.ctrlPoints = s.control_points;
  d.fitPoints = s.fit_points;
  return KDW_WriteDwgSpline(w, d);
}

int CR13EntTolerance::WriteDwgBody(CBitWriter& w) {
  const CDB_TOLERANCE_ENTITY_type& t = m_record.tolerance;
  KDW_WriteDwgTolerance(w, t, t.height, t.gap);
  return 1;
}

// Written from the handle text and not from the index, so it does not depend on ResolveOwn having
// run.
void CR13EntTolerance::WriteDwgHandles(CBitWriter& w) { KDW_WriteDwgReference(w, 5, m_styleHandle.c_str()); }

int CR13EntViewport::WriteDwgBody(CBitWriter& w) {
  KDW_WriteDwgViewport(w, m_record.viewport);
  return 1;
}

void CR13EntViewport::WriteDwgHandles(CBitWriter& w) {
  const CDB_VIEWPORT_ENTITY_type& v = m_record.viewport;
  w.WriteHandleRef(KDW_HandleRef{v.entity_header_code, v.entity_header});
}
