// What an R13 drawing means, as a text: its layers, its blocks and the
// entities of each with their geometry. A drawing saved as DXF R13 and read
// again gives the same text in either form; the fuzz entry's oracle saves
// what it accepted in both forms and compares the readings.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "exchange/r12/r12drawing.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13tables.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

// Adds a space and the number to ten significant digits. Values within 1e-9 of zero are written as
// 0, so rounding noise and negative zero read alike: -1e-12 gives " 0".
void Num(std::string& o, double v) {
  char b[40];
  std::snprintf(b, sizeof b, " %.10g", std::fabs(v) < 1e-9 ? 0.0 : v);
  o += b;
}
void Pt(std::string& o, const double* p) {
  for (int i = 0; i < 3; ++i) Num(o, p[i]);
}

// Writes one entity: type, layer, colour, paper space flag and line type scale, then the geometry
// of its kind. A difference in a field left out here goes unnoticed by the comparison, and a kind
// without a case shows just the common part.
void Entity(std::string& o, CR13Drawing& d, const CDB_ENTITY& e) {
  const CDB_COMMON_ENTITY_type& c = e.common;
  const char* layer = d.GetLayerNameAt(c.layer);
  // A layer that has no name or cannot be found is shown as "0", so both cases read the same as
  // layer 0 itself.
  o += "  " + std::to_string(c.type) + " '" + (layer && layer[0] ? layer : "0") + "' " + std::to_string(c.color) + " " +
       std::to_string(c.paperspace ? 1 : 0);
  Num(o, c.ltscale);
  // The planar kinds' thickness and extrusion (an ellipse has neither).
  if (c.type == CDB_LINE || c.type == CDB_CIRCLE || c.type == CDB_ARC) {
    Num(o, c.thickness);
    Pt(o, c.extrusion);
  }
  switch (c.type) {
    case CDB_LINE:
      Pt(o, e.line.start);
      Pt(o, e.line.end);
      break;
    case CDB_CIRCLE:
      Pt(o, e.circle.center);
      Num(o, e.circle.radius);
      break;
    case CDB_ARC:
      Pt(o, e.arc.center);
      Num(o, e.arc.radius);
      Num(o, e.arc.start_angle);
      Num(o, e.arc.end_angle);
      break;
    case CDB_TEXT:
      Pt(o, e.text.point);
      Num(o, e.text.height);
      Num(o, e.text.rotation);
      Num(o, e.text.width_factor);
      o += std::string(" '") + (e.text.value ? e.text.value : "") + "' " + std::to_string(e.text.style) + " " +
           std::to_string(e.text.halign) + " " + std::to_string(e.text.valign);
      break;
    case CDB_ATTDEF:
    case CDB_ATTRIB: {
      // The two kinds keep their data in different members of the record, so each value is picked
      // by type.
      const bool def = c.type == CDB_ATTDEF;
      Pt(o, def ? e.attdef.point : e.attrib.point);
      Num(o, def ? e.attdef.height : e.attrib.height);
      const char* value = def ? e.attdef.value : e.attrib.value;
      const char* tag = def ? e.attdef.tag : e.attrib.tag;
      o += std::string(" '") + (value ? value : "") + "' '" + (tag ? tag : "") + "' " +
           std::to_string(def ? e.attdef.flags : e.attrib.flags);
      break;
    }
    case CDB_INSERT:
      Pt(o, e.insert.point);
      Num(o, e.insert.xscale);
      Num(o, e.insert.yscale);
      Num(o, e.insert.rotation);
      // The block is given by its index, so the readings agree only if the blocks keep their order
      // through saving.
      o += " " + std::to_string(e.insert.block) + " " + std::to_string(e.insert.attribs_follow);
      break;
    case CDB_POLYLINE:
      Pt(o, e.polyline.point);
      o += " " + std::to_string(e.polyline.flags) + " " + std::to_string(e.polyline.mcount) + " " +
           std::to_string(e.polyline.ncount);
      break;
    case CDB_VERTEX:
      Pt(o, e.vertex.point);
      Num(o, e.vertex.bulge);
      o += " " + std::to_string(e.vertex.flags) + " " + std::to_string(e.vertex.face1) + " " +
           std::to_string(e.vertex.face2) + " " + std::to_string(e.vertex.face3) + " " + std::to_string(e.vertex.face4);
      break;
    case CDB_DIMENSION:
      Pt(o, e.dimension.def_point);
      Pt(o, e.dimension.text_point);
      Pt(o, e.dimension.def_point2);
      Pt(o, e.dimension.def_point3);
      Num(o, e.dimension.angle);
      o += " " + std::to_string(e.dimension.dimtype) + " " + std::to_string(e.dimension.block) + " '" +
           (e.dimension.text ? e.dimension.text : "") + "'";
      break;
    case CDB_LEADER:
      o += " " + std::to_string(e.leader.vertex_count);
      // The vertices are a flat run of coordinates, so vertex 2 starts at entry 6. The count is
      // written even when the array is null, which keeps a lost array visible as a difference.
      for (int k = 0; e.leader.vertices && k < e.leader.vertex_count; ++k) Pt(o, e.leader.vertices + 3 * k);
      break;
    case CDB_ELLIPSE:
      Pt(o, e.ellipse.center);
      Pt(o, e.ellipse.major_axis);
      Num(o, e.ellipse.ratio);
      Num(o, e.ellipse.start_param);
      Num(o, e.ellipse.end_param);
      break;
    // Faces, solids, points, rays, multilines, multiline texts, OLE frames.
    case CDB_3DFACE:
      for (const double* c : {e.face3d.corner1, e.face3d.corner2, e.face3d.corner3, e.face3d.corner4}) Pt(o, c);
      Num(o, e.face3d.invisible_edges);
      break;
    case CDB_POINT:
      Pt(o, e.point.point);
      Num(o, e.point.xaxis_angle);
      break;
    case CDB_RAY:
      Pt(o, e.ray.point);
      Pt(o, e.ray.direction);
      break;
    case CDB_MTEXT:
      Pt(o, e.mtext.point);
      Pt(o, e.mtext.x_direction);
      Num(o, e.mtext.height);
      Num(o, e.mtext.ref_width);
      Num(o, e.mtext.attachment);
      Num(o, e.mtext.style);
      o += std::string(" '") + (e.mtext.text ? e.mtext.text : "") + "'";
      break;
    case CDB_MLINE: {
      // The vertex and element lists are held as untyped pointers; the counts beside them in the
      // record bound the loops.
      const auto* v = static_cast<const CDB_MLINE_VERTEX_type*>(e.mline.vertex_data);
      Num(o, e.mline.scale);
      Num(o, e.mline.vertex_count);
      Num(o, e.mline.element_count);
      for (int i = 0; v && i < e.mline.vertex_count; ++i) {
        Pt(o, v[i].vertex);
        // A vertex without its element list has elements of no parameters.
        const auto* el = static_cast<const CDB_MLINE_ELEMENT_type*>(v[i].elements);
        for (int k = 0; k < e.mline.element_count; ++k) {
          // A missing element list is written as a count of 0 for each element, the same as a list
          // whose elements have no parameters.
          Num(o, el ? el[k].segment_count : 0);
          for (int j = 0; el && el[k].segments && j < el[k].segment_count; ++j) Num(o, el[k].segments[j]);
        }
      }
      break;
    }
    case CDB_3DSOLID:
    case CDB_BODY:
    case CDB_REGION:
      // All three kinds are read through the region member.
      Num(o, e.region.modeler_version);
      o += std::string(" '") + (e.region.acis_data ? e.region.acis_data : "") + "'";
      break;
    case CDB_OLE2FRAME:
      Num(o, e.ole2frame.data_length);
      // Data is written item by item as numbers, so its bytes cannot be taken for spaces or line
      // ends when the text is split again.
      for (int i = 0; e.ole2frame.data && i < e.ole2frame.data_length; ++i) Num(o, e.ole2frame.data[i]);
      break;
    default: break;
  }
  o += '\n';
}

// Lists the layers, then the entities outside blocks, then each block with its entities. The order
// is the drawing's own, and as lines are later compared in pairs, a changed order counts as a
// difference.
std::string Describe(CR13Drawing& d) {
  std::string o;
  for (int i = 0; i < d.GetLayerTableCount(); ++i) {
    const CDB_LAYER_TBL_type* l = d.GetLayerTable(i);
    if (l) o += std::string("layer '") + (l->name ? l->name : "") + "' " + std::to_string(l->color) + '\n';
  }
  CDB_ENTITY e;
  // Each record handed out holds copies of its texts, freed after.
  auto one = [&]() {
    // A failed fetch adds no line, and there is no copy to free.
    if (d.GetCurrentEntity(&e) < 0) return;
    // The end of a block is left out of the text, but its record is still freed below.
    if (e.common.type != CDB_ENDBLK) Entity(o, d, e);
    KDW_FreeEntityCopy(&e);
  };
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) one();
  CDB_STARTBLOCK_ENTITY_type b;
  short block = 0;
  // A result of 0 means a block was found. The index goes up in step with the blocks, as
  // FirstEntity needs it to find the entities of the same one.
  for (short r = d.GetFirstBlock(&b); r == 0; r = d.GetNextBlock(&b), ++block) {
    o += std::string("block '") + (b.name ? b.name : "") + "'\n";
    // The strings belong to the caller and are freed before b is filled for the next block; the
    // name has been copied into the text by then.
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    for (int32_t id = d.FirstEntity(block); id >= 0; id = d.NextEntity()) one();
  }
  return o;
}

// Two lines alike: the same words, numbers within what ASCII DXF's eight
// significant digits keep.
bool SameLine(const std::string& a, const std::string& b) {
  // The lines are split at white space, so a text with spaces is compared word by word and the
  // length of a gap does not count.
  std::istringstream x(a), y(b);
  std::string u, v;
  for (;;) {
    const bool more = bool(x >> u);
    if (more != bool(y >> v)) return false;
    if (!more) return true;
    // Equal words need no conversion, which also lets two words "nan" agree, though as numbers
    // they would not.
    if (u == v) continue;
    char* eu = nullptr;
    char* ev = nullptr;
    const double p = std::strtod(u.c_str(), &eu), q = std::strtod(v.c_str(), &ev);
    // Both words must be numbers to their last character. The tolerance is 1e-7 of the value, but
    // at least 1e-7: 1234.5678 and 1234.56781 differ by 0.00001 against an allowed 0.00012 and are
    // alike. The negated test makes a comparison with NaN fail.
    if (*eu || *ev || !(std::fabs(p - q) <= 1e-7 * std::max(1.0, std::fabs(p)))) return false;
  }
}

// "" when the readings agree, else the first lines that part.
std::string Difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string u, v;
  for (;;) {
    // Both texts move on before either result is tested, so they stay on the same line number even
    // when one ends first.
    const bool more = bool(std::getline(x, u));
    const bool other = bool(std::getline(y, v));
    if (!more && !other) return "";
    if (more != other || !SameLine(u, v))
      return "read '" + (more ? u : "") + "' saved and read '" + (other ? v : "") + "'\n";
  }
}

std::string g_roundTripFailure;

}  // namespace

// The drawing at path read, saved as ASCII and binary DXF R13 and read
// again: "" when every reading means the same, else what differed.
std::string KDW_R13RoundTrip(const std::string& path) {
  // A file that cannot be opened or loaded gives "", the same as agreement: the round trip is
  // about drawings that were accepted.
  CR13Drawing d(nullptr, 0);
  if (!d.OpenDXF(winpath::ToWindows(path).c_str(), CDB_OPEN_READ) || !d.LoadDXF()) return "";
  // Taken before the first save, so both forms are measured against the drawing as it was read.
  const std::string want = Describe(d);
  // An array and not a pointer to a literal, since mkdtemp writes the folder's real name over the
  // X characters.
  char folder[] = "/tmp/tekuma-r13trip-XXXXXX";
  if (!mkdtemp(folder)) return "no folder to write in";
  std::string out;
  // A failure in the ASCII form does not stop the loop, so one result can report on both forms.
  for (int binary = 0; binary < 2; ++binary) {
    const std::string target = std::string(folder) + (binary ? "/again.bin.dxf" : "/again.dxf");
    if (d.SaveAsDXF(winpath::ToWindows(target).c_str(), binary) != 0) {
      out += std::string("saving ") + (binary ? "binary" : "ASCII") + " failed\n";
      continue;
    }
    // A new drawing for each form, so nothing loaded from the first file can reach the second
    // reading.
    CR13Drawing back(nullptr, 0);
    if (!back.OpenDXF(winpath::ToWindows(target).c_str(), CDB_OPEN_READ) || !back.LoadDXF()) {
      out += std::string("the saved ") + (binary ? "binary" : "ASCII") +
             " file is refused: " + std::to_string(back.GetError()) + '\n';
    } else {
      const std::string got = Describe(back);
      const std::string why = Difference(want, got);
      if (!why.empty()) out += std::string(binary ? "binary: " : "ASCII: ") + why;
    }
    std::remove(target.c_str());
  }
  // rmdir takes only an empty folder, which is why the saved files are removed within the loop.
  rmdir(folder);
  return out;
}

namespace kadwix_fuzz {

// The return value is 0 whatever happened; a mismatch is told through R13RoundTripFailure. Only
// the first failure is kept, so later inputs do not replace it.
int R13RoundTripOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    const std::string why = KDW_R13RoundTrip(path);
    if (!why.empty() && g_roundTripFailure.empty()) g_roundTripFailure = why;
  });
  return 0;
}

const std::string& R13RoundTripFailure() { return g_roundTripFailure; }

}  // namespace kadwix_fuzz
