// The current drawing as ZEPLO records: its lines, circles, arcs and text
// lines collected from the output walk, then encoded into the columns.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <cstring>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "platform/base/jis.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"
#include "platform/kernel/stdfile.h"
#include "plugins/zeplo/zeplo.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// The layer is held by index where the core gives one, else by id; lstyle and colour stay core ids
// until LineType and Colour turn them into the file's numbers.
struct Style {
  short layer, lstyle, colour;
};
struct LinePrim {
  double x1, y1, x2, y2;
  Style st;
};
// Angles are in radians. Equal a and b mean a full circle, which is how CollectPrims stores one
// (0, 0) and how the encoder tells it from an arc.
struct ArcPrim {
  double x, y, r, a, b;
  Style st;
};
struct TextPrim {
  double x, y, angle;
  short align, font;
  Style st;
  std::string chars;  // single bytes (mode 1) or two-byte characters (mode 0)
};
struct Collected {
  std::vector<LinePrim> lines;
  std::vector<ArcPrim> arcs;
  std::vector<TextPrim> texts;
};

// Mode 1 keeps the single-byte characters; mode 0 makes every character a
// double-byte one, ending at the first without a full-width form.
std::string ConvertText(const std::string& line, int textMode, size_t* count) {
  std::string out;
  *count = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool lead = sjis::IsLead(c) && i + 1 < line.size();
    if (textMode == 1) {
      if (c >= 0x80) {
        // The trail byte has to go with its lead: the second byte of "表" is 0x5C, which would
        // otherwise come out as a backslash. "A表B" gives "AB" and a count of 2.
        if (lead) ++i;
        continue;
      }
      out += static_cast<char>(c);
      ++*count;
      continue;
    }
    unsigned int w;
    if (lead) {
      w = c << 8 | static_cast<unsigned char>(line[++i]);
    } else {
      w = _mbbtombc(c);
      if (w <= 0xFF) break;
    }
    out += static_cast<char>(w >> 8);
    out += static_cast<char>(w & 0xFF);
    ++*count;
  }
  return out;
}

// v is the text prim's data: the point in v[0] and v[1], the angle in radians in v[2], the
// alignment bits in v[3]. Each line that keeps at least one character becomes a TextPrim with a
// point of its own.
void SplitText(Collected& out, const double* v, const Style& st, short font, double layerScale, int textMode,
               bool* stop) {
  std::string text = CLI_GetOutputPrimText() ? CLI_GetOutputPrimText() : "";
  text.resize(sjis::CutLength(text.c_str(), 511));
  CAD_FontStruct f{};
  if (CLI_GetFont(font, &f) != 0) {
    *stop = true;
    return;
  }
  // A font of SizeType 2 has its size multiplied by the layer scale: Size 3 at scale 50 gives a
  // pitch of 150. The encoder applies the same rule to width and height, so the two must change
  // together.
  const double pitch = f.SizeType == 2 ? f.Size * layerScale : f.Size;
  int k = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t cr = text.find('\r', start);
    const std::string line = text.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
    // A break is taken as two bytes, CR and LF: in "AB\r\nCD" the CR is at 2 and the next line
    // starts at 4. After the last line start goes past text.size(), which ends the loop.
    start = cr == std::string::npos ? text.size() + 1 : cr + 2;
    if (line.empty()) continue;
    ++k;
    double x = v[0], y = v[1] - (k - 1) * pitch;
    if (k >= 2 && std::fabs(v[2] * 180 / kPi) > 0.0001) {
      const double c = std::cos(v[2]), s = std::sin(v[2]), dx = x - v[0], dy = y - v[1];
      // Later lines turn about the first line's point, so the block keeps its shape. At 90 degrees
      // with a pitch of 100 the second line's offset (0, -100) becomes (100, 0).
      x = v[0] + dx * c - dy * s;
      y = v[1] + dx * s + dy * c;
    }
    size_t n = 0;
    std::string chars = ConvertText(line, textMode, &n);
    if (n == 0) continue;
    out.texts.push_back({x, y, v[2], static_cast<short>(v[3]), font, st, chars});
  }
}

Collected CollectPrims(double layerScale, int textMode) {
  Collected out;
  CLI_SetCurProject(0);
  CLI_OutputOrigin(0, 0);
  if (CLI_StartOutputPrim() != 0) return out;
  bool stop = false;
  std::map<short, bool> invisible;  // line styles of kind 6, asked once a style
  for (LONG prim; !stop && (prim = CLI_GetOutputPrim()) != -1;) {
    if (CLI_StartOutputPrimData(prim) != 0) continue;
    // The core names the prim's layer by id; modes and layer data go by index.
    const LONG id = CLI_GetOutputPrimLayer(), index = CLI_GetLayerIdx(id);
    const short layer = static_cast<short>(index >= 0 ? index : id);
    if (CLI_GetLayerMode(static_cast<LONG>(layer)) == 5) continue;
    const short colour = CLI_GetOutputPrimColor(), font = CLI_GetOutputPrimFont();
    // cx, cy is the pen: codes 1 and 9 move it, codes 2 and 10 draw from it and leave it at the
    // line's end. A move to (0,0) followed by draws to (1000,0) and (1000,1000) thus gives two
    // joined lines.
    double v[8] = {}, cx = 0, cy = 0;
    for (short code; !stop && (code = CLI_GetOutputPrimData(v)) != 0;) {
      // The line style is asked after each data call, since it belongs to the piece just read,
      // while colour and font are read once for the prim.
      const Style st{layer, CLI_GetOutputPrimLStyle(), colour};
      auto kind = invisible.find(st.lstyle);
      if (kind == invisible.end()) {
        CAD_LStyleStruct ls{};
        // A style that cannot be read counts as visible, so its pieces are still exported.
        kind = invisible.emplace(st.lstyle, CLI_GetLStyle(st.lstyle, &ls) == 0 && ls.LineType == 6).first;
      }
      if (kind->second) continue;
      if (code == 1 || code == 9) {
        cx = v[0], cy = v[1];
      } else if (code == 2 || code == 10) {
        out.lines.push_back({cx, cy, v[0], v[1], st});
        cx = v[0], cy = v[1];
      } else if (code == 3) {
        out.arcs.push_back({v[0], v[1], v[2], 0, 0, st});
      } else if (code == 4) {
        double a = v[3], b = v[4];
        // The record has no word for a direction, so a negative v[5] is expressed by swapping the
        // angles: 90 to 0 degrees is stored as 0 to 90.
        if (v[5] < 0) std::swap(a, b);
        out.arcs.push_back({v[0], v[1], v[2], a, b, st});
      } else if (code == 5) {
        SplitText(out, v, st, font, layerScale, textMode, &stop);
      }
      if (code < 0) break;
    }
  }
  return out;
}

// Lookup state for one export. The layers are held by reference, so the caller's list must outlive
// this object.
struct Maps {
  const std::vector<ZPL_ExportLayer>& layers;
  std::vector<ZPL_LineType> lineTypes;
  std::vector<short> colours;  // by core colour id
  // The numbers a layer index and a line style have been found to give.
  std::map<short, int> layerNumbers, styleNumbers;
};

// Gives each core colour the 1-based position of its closest entry in the file's colour list. Slot
// 0 is unused, and a colour that cannot be read keeps 0, which Colour later turns into 1.
std::vector<short> BuildColourMap() {
  const std::vector<ZPL_Colour> file = ZPL_ReadColours();
  const short max = CLI_GetColorMaxId();
  std::vector<short> map(static_cast<size_t>(max > 0 ? max + 1 : 1), 0);
  for (short c = 1; c <= max; ++c) {
    CAD_ColorStruct rec{};
    if (CLI_GetColor(c, &rec) != 0) continue;
    if (file.empty()) {
      map[c] = 1;
      continue;
    }
    std::vector<int> dr, dg, db;
    for (const ZPL_Colour& e : file) {
      dr.push_back(std::abs(static_cast<int>(e.r * 256 - rec.Red)));
      dg.push_back(std::abs(static_cast<int>(e.g * 256 - rec.Green)));
      db.push_back(std::abs(static_cast<int>(e.b * 256 - rec.Blue)));
    }
    // Ranks by count of smaller differences: sorting each channel once
    // keeps this n log n in the file's entries.
    auto smaller = [](std::vector<int> d) {
      // Equal differences share a rank: {40, 5, 5} sorts to {5, 5, 40} and gives {2, 0, 0}.
      std::vector<int> sorted = d, out(d.size());
      std::sort(sorted.begin(), sorted.end());
      for (size_t j = 0; j < d.size(); ++j)
        out[j] = static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), d[j]) - sorted.begin());
      return out;
    };
    const std::vector<int> rr = smaller(dr), rg = smaller(dg), rb = smaller(db);
    // The closest entry is the one with the lowest sum of its three ranks, not the shortest
    // distance in colour space. On a tie the earlier entry stays, because only a smaller sum
    // replaces it.
    size_t best = 0;
    for (size_t j = 1; j < file.size(); ++j)
      if (rr[j] + rg[j] + rb[j] < rr[best] + rg[best] + rb[best]) best = j;
    map[c] = static_cast<short>(best + 1);
  }
  return map;
}

// Layers are matched by name, the first match winning. An unreadable layer or an unlisted name
// gives 1, and that answer is remembered too.
int LayerNumber(Maps& m, short layer) {
  auto known = m.layerNumbers.find(layer);
  if (known != m.layerNumbers.end()) return known->second;
  int number = 1;
  CLI_LayerStruct rec{};
  if (CLI_GetLayerData(layer, &rec) == 0)
    for (const ZPL_ExportLayer& l : m.layers)
      if (l.name == rec.Name) {
        number = l.number;
        break;
      }
  return m.layerNumbers[layer] = number;
}
int Colour(const Maps& m, short id) {
  return id > 0 && static_cast<size_t>(id) < m.colours.size() && m.colours[id] ? m.colours[id] : 1;
}
int LineType(Maps& m, short id) {
  auto known = m.styleNumbers.find(id);
  if (known != m.styleNumbers.end()) return known->second;
  int number = 1;
  CAD_LStyleStruct ls{};
  if (CLI_GetLStyle(id, &ls) == 0)
    for (const ZPL_LineType& l : m.lineTypes)
      if (l.name == ls.Name) {
        number = l.number;
        break;
      }
  return m.styleNumbers[id] = number;
}

// Takes a record as a row but stores it by column, one word to each, so all columns stay equally
// long. Negative values are kept as 16-bit two's complement: -500 is stored as 65036.
struct Columns {
  ZPL_File& f;
  void Add(int w0, int w1, int w2, int w3, int w4, int w5, int w6) {
    const int w[7] = {w0, w1, w2, w3, w4, w5, w6};
    for (int k = 0; k < kZplWords; ++k) f.w[k].push_back(static_cast<uint16_t>(w[k]));
  }
};
// Drops the fraction towards zero: 7.9 gives 7 and -7.9 gives -7.
int Word(double v, double s) { return static_cast<int>(v / s); }
// Corrects by one turn at most, so the input must lie within a turn of the 0 to 360 range. -90
// degrees gives 27000, and exactly 360 stays 36000.
int Degrees100(double radians) {
  double d = radians * 180 / kPi;
  if (d < 0)
    d += 360;
  else if (d > 360)
    d -= 360;
  // Hundredths as the angle gives them: -90 degrees in radians comes back
  // a hair below 270 (single precision on the way).
  return static_cast<int>(d * 100 + 0.005);
}
}  // namespace

// Records go out as lines, circles and arcs, texts, then the end mark; an empty drawing yields the
// end mark alone. Everything is collected first because the scale must be known before any word is
// written.
bool ZPL_EncodeDrawing(const std::vector<ZPL_ExportLayer>& layers, int textMode, ZPL_File& out) {
  out = ZPL_File();
  Maps maps{layers, ZPL_ReadLineTypes(), BuildColourMap(), {}, {}};
  const double L = CLI_GetLayerScale(CLI_GetDrawLayer());
  const Collected c = CollectPrims(L, textMode);
  // The scale fits what is written: the box round every coordinate of
  // the records (the data area the project keeps can be stale or empty).
  double m = 0;
  auto reach = [&m](double v) { m = std::max(m, std::fabs(v)); };
  for (const LinePrim& l : c.lines) reach(l.x1), reach(l.y1), reach(l.x2), reach(l.y2);
  for (const ArcPrim& a : c.arcs) reach(a.x), reach(a.y), reach(a.r);
  for (const TextPrim& t : c.texts) reach(t.x), reach(t.y);
  // Grows S by a tenth until the largest value fits a signed 16-bit word. For m = 40000 it passes
  // 1.1 and 1.21 and stops at about 1.331, where m / S is about 30050.
  float S = 1.0f;
  while (m / S > 32000) S = S + S / 10;
  // Coordinates are divided by the single-precision value that also goes into the head, so both
  // agree exactly.
  const double s = S;
  out.scale = s;
  out.head[0] = ZPL_IeeeToMbf(5.0f);
  out.head[1] = ZPL_IeeeToMbf(S);
  for (int k = 50; k <= 57; ++k) out.head[k] = 0x477FFF00;
  Columns col{out};
  // The first word packs the record kind above the layer number: a line on layer 3 gives 2 << 8 |
  // 3 = 515. Colour and line type share the third word in the same way. The y values change sign
  // in every record.
  for (const LinePrim& l : c.lines)
    col.Add(2 << 8 | LayerNumber(maps, l.st.layer), 1, Colour(maps, l.st.colour) << 8 | LineType(maps, l.st.lstyle),
            Word(l.x1, s), Word(-l.y1, s), Word(l.x2, s), Word(-l.y2, s));
  // A circle or arc takes two rows, and the second must follow its first directly.
  for (const ArcPrim& a : c.arcs) {
    col.Add(3 << 8 | LayerNumber(maps, a.st.layer), 1, Colour(maps, a.st.colour) << 8 | LineType(maps, a.st.lstyle),
            Word(a.x, s), Word(-a.y, s), Word(a.r, s), 0);
    const bool arc = a.a != a.b;
    col.Add(kZplContinuation, 0, 0, 0, 0, arc ? Degrees100(a.a) : 0, arc ? Degrees100(a.b) : 0);
  }
  const bool narrow = textMode == 1;
  for (const TextPrim& t : c.texts) {
    // Counts characters, not bytes: a double-byte text holds two bytes for each.
    const size_t n = narrow ? t.chars.size() : t.chars.size() / 2;
    col.Add((narrow ? 5 : 6) << 8 | LayerNumber(maps, t.st.layer), 1, Colour(maps, t.st.colour) << 8 | 1, Word(t.x, s),
            Word(-t.y, s), static_cast<int>(n), 0);
    CAD_FontStruct f{};
    CLI_GetFont(t.font, &f);
    double w = f.Width, h = f.Size;
    if (f.SizeType == 2) w *= L, h *= L;
    const int h4 = t.align & 0x0F, v4 = t.align & 0xF0;
    // The low four bits choose the horizontal part (2 gives 1, 4 gives 2) and the high four the
    // vertical part (0x10 gives 8, 0x20 gives 4); other values add 0. For example 0x22 becomes 1 +
    // 4 = 5.
    const int align = (h4 == 2 ? 1 : h4 == 4 ? 2 : 0) + (v4 == 0x10 ? 8 : v4 == 0x20 ? 4 : 0);
    col.Add(kZplContinuation, Word(w, s) * (narrow ? 1 : 2), Word(h, s), 0, static_cast<int>(t.angle * 180 / kPi) * 100,
            0, align);
    // Characters go six to a row, the last row filled up with zeros: 8 characters take two rows,
    // the second with four zeros.
    for (size_t k = 0; k < n; k += 6) {
      int w6[6] = {};
      for (size_t j = 0; j < 6 && k + j < n; ++j) {
        if (narrow) {
          w6[j] = static_cast<unsigned char>(t.chars[k + j]);
        } else {
          const unsigned int sj = static_cast<unsigned char>(t.chars[2 * (k + j)]) << 8 |
                                  static_cast<unsigned char>(t.chars[2 * (k + j) + 1]);
          // Double-byte characters are written as JIS codes, not Shift-JIS: "表" goes from 0x955C
          // to 0x493D.
          w6[j] = static_cast<int>(_mbcjmstojis(sj));
        }
      }
      col.Add(kZplContinuation, w6[0], w6[1], w6[2], w6[3], w6[4], w6[5]);
    }
  }
  col.Add(kZplEnd, 0, 0, 0, 0, 0, 0);
  return true;
}

// Returns 0 on success and 1 on any failure. The bytes go to a temporary file first, and Commit is
// reached only when every write and the close succeeded.
int ZPL_WriteFile(const char* path, const std::vector<ZPL_ExportLayer>& layers, int textMode) {
  ZPL_File file;
  ZPL_EncodeDrawing(layers, textMode, file);
  kernel::SaveBeside save(path);
  if (save.TempPath().empty()) return 1;
  FILE* f = kernel::OpenStream(save.TempPath().c_str(), "wb");
  if (!f) return 1;
  uint8_t head[kZplHeadSize];
  // Head words are written low byte first whatever the machine's byte order: 0x477FFF00 becomes 00
  // FF 7F 47.
  for (int k = 0; k < 256; ++k)
    for (int b = 0; b < 4; ++b) head[4 * k + b] = static_cast<uint8_t>(file.head[k] >> (8 * b));
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  // Each column is written in blocks, so a drawing of any size needs no
  // second copy of itself in bytes.
  std::vector<uint8_t> block;
  const size_t n = file.Count(), blockWords = 25000;
  // The file holds the whole of one column before the next, so word k of row i lies 2 * (k * n +
  // i) bytes after the head. With 60000 rows each column goes out in blocks of 25000, 25000 and
  // 10000 words.
  for (int k = 0; k < kZplWords && ok; ++k)
    for (size_t i = 0; i < n && ok; i += blockWords) {
      const size_t m = std::min(blockWords, n - i);
      block.resize(2 * m);
      for (size_t j = 0; j < m; ++j) {
        block[2 * j] = static_cast<uint8_t>(file.w[k][i + j]);
        block[2 * j + 1] = static_cast<uint8_t>(file.w[k][i + j] >> 8);
      }
      ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    }
  // The close comes first in the test so that it runs even after a failed write; buffered data can
  // also fail only here, so its result counts.
  ok = std::fclose(f) == 0 && ok;
  return ok && save.Commit() ? 0 : 1;
}
