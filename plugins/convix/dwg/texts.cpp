/*
 * Turns a drawing's text records into text primitives of the plan. DWGreadTextStyles has to run
 * first, because TEXT and MTEXT name their style by its position in g_styles, where FontFor looks
 * it up. DWGreadText and DWGreadMText recode the string, reduce its codes, choose a font and end
 * in Draw, which sets layer, object and primitive before colour, font and text. DWGreadBlockText
 * instead draws into the primitive already current, with a font from DWGscaledFont.
 */
#include "plugins/convix/dwg/texts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/geometry/sge_base.h"
#include "exchange/interface/cdb.h"
#include "platform/base/sjis.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/fullwidth.h"
#include "plugins/convix/maps.h"

namespace {

// Owns its entries. The index is the style's position in the drawing's table, so a null holds the
// place of an unreadable record and every loop here has to allow for it.
std::vector<DWGstyleEntry*> g_styles;

// Whether a byte opens a two-byte Shift-JIS character. The second byte can equal a backslash or a
// brace, so a scan for those has to step over the pair.
bool Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool FontNameExists(const char* name) {
  const int n = CLI_CountFont();
  for (LONG i = 0; i < n; ++i) {
    CAD_FontStruct f{};
    if (CLI_GetFont(i, &f) == 0 && std::strcmp(f.Name, name) == 0) return true;
  }
  return false;
}

// The font of a name, when one has exactly it; its record in out.
bool FontNamed(const char* name, CAD_FontStruct* out) {
  const int n = CLI_CountFont();
  for (LONG i = 0; i < n; ++i)
    if (CLI_GetFont(i, out) == 0 && std::strcmp(out->Name, name) == 0) return true;
  return false;
}

// A font made for sizes no font has: the base name and the first free
// number, put at the head of the font table.
short MakeFont(const char* base, const char* face, double height, double width) {
  CAD_FontStruct f{};
  char name[64];
  // The name and its number fit the 21 characters a font name keeps.
  std::string stem = base;
  for (int n = 1;; ++n) {
    const std::string number = std::to_string(n);
    // The number takes its digits out of the 21 bytes: with n = 10 the stem keeps at most 19. The
    // cut is measured on base each time, and since the number only grows, the stem never has to
    // grow back.
    stem.resize(sjis::CutLength(base, std::min(std::strlen(base), 21 - number.size())));
    std::snprintf(name, sizeof name, "%s%d", stem.c_str(), n);
    if (!FontNameExists(name)) break;
  }
  sjis::CopyBounded(f.Name, sizeof f.Name, name);
  sjis::CopyBounded(f.FaceName, sizeof f.FaceName, face ? face : "");
  f.SizeType = 1;
  f.Size = height;
  f.Width = width;
  f.LineSpace = height;
  // One above the highest id in use, so FontFor tests the id limit before it comes here.
  f.Id = static_cast<int16_t>(CLI_GetFontMaxId() + 1);
  CLI_SetFont(&f, 0L);
  return f.Id;
}

// The font of the style index's entry by name, else one of the sizes
// (within the tolerances), else a new one.
short FontFor(short styleIndex, double height, double width, double heightTolerance, bool byName) {
  // With byName, a project font of the style's name wins whatever its size; the text's own height
  // and width count only when there is no such font.
  DWGstyleEntry* style = DWGstyleEntryAt(styleIndex);
  CAD_FontStruct found{};
  if (byName && style) {
    CAD_FontStruct key{};
    sjis::CopyBounded(key.Name, sizeof key.Name, style->FontName);
    key.SizeType = 1;
    // The scan may answer with a font that is merely near, hence the exact comparison of names.
    if (CLI_ScanFont(&key, &found) > 0 && std::strcmp(found.Name, key.Name) == 0) return found.Id;
  }
  CAD_FontStruct key{};
  key.SizeType = 1;
  key.Size = height;
  key.Width = width;
  // The scan by name may have left another font in here, and both the size test and the choice of
  // face below read this record.
  std::memset(&found, 0, sizeof found);
  const short id = CLI_ScanFont(&key, &found);
  // The height tolerance is the caller's, the width's is fixed. For a wanted 100 by 50, a font of
  // 101.5 by 50 serves an MTEXT (2.0) but not a TEXT (0.1).
  if (id > 0 && std::fabs(found.Size - height) <= heightTolerance && std::fabs(found.Width - width) <= 0.1) return id;
  // The face of the last font met: a font of the style's name, else the
  // one of the nearest sizes.
  // A primitive holds font ids up to 255: from there on no font is made
  // (one would reach its texts as another font), the text takes the
  // nearest found.
  if (CLI_GetFontMaxId() >= CVX_MaxPrimStyleId) return id > 0 ? id : static_cast<short>(0);
  const char* base = style ? style->FontName : "DwgFont";
  CAD_FontStruct named{};
  const char* face = FontNamed(base, &named) ? named.FaceName : (id > 0 ? found.FaceName : "");
  return MakeFont(base, face, height, width);
}

// Makes one text primitive. Colour 256 takes the layer's colour; -1 takes the block's colour
// inside an object and the layer's outside one; other numbers are mapped.
void Draw(const CDB_COMMON_ENTITY_type& e, const DWGentityOwner& owner, short font, double x, double y,
          double angle, const std::string& text, unsigned short align) {
  short colour;
  if (e.color == 256)
    colour = DWGlayerColorOf(e.layer);
  else if (e.color == -1)
    colour = owner.Object ? owner.BlockColor : DWGlayerColorOf(e.layer);
  else
    colour = DWGcolorFromNumber(e.color);
  CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(e.layer)));
  // Only entities outside a block definition go to the placement object; those of a block stay
  // with the block's object.
  const bool placing = DXF_ConvertState.EntryMode == 3 && owner.Object == 0;
  CLI_SetCurObject(static_cast<LONG>(placing ? DXF_ConvertState.PlacementObject : owner.Object));
  const LONG prim = CLI_InsertPrim();
  // Without a current primitive, colour, font and text would have nothing of their own to go to,
  // so the text is dropped here.
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return;
  CLI_SetColor(colour);
  CLI_SetFont(font);
  // The drawing call takes a writable buffer, which the const text cannot give.
  std::string t = text;
  CLI_DrawText(x, y, angle, &t[0], align);
}

}  // namespace

void DWGappendTextStyle(const char* styleName) {
  DWGstyleEntry* e = new DWGstyleEntry{};
  sjis::CopyBounded(e->StyleName, sizeof e->StyleName, styleName ? styleName : "");
  std::memcpy(e->FontName, e->StyleName, sizeof e->FontName);
  // Searched from the back because the last places may be null; the chain of next pointers skips
  // them.
  for (auto last = g_styles.rbegin(); last != g_styles.rend(); ++last)
    if (*last) {
      (*last)->next = e;
      break;
    }
  g_styles.push_back(e);
}

void DWGskipTextStyle() { g_styles.push_back(nullptr); }

// Matches on StyleName, which stays unchanged, so when the map lists an external name twice the
// later row overwrites the earlier one's font.
void DWGapplyFontNames() {
  for (DXF_FontName* m = DXF_GetFontNames(); m; m = m->next)
    for (DWGstyleEntry* e : g_styles)
      if (e && std::strcmp(e->StyleName, m->ExternalName) == 0) {
        sjis::CopyBounded(e->FontName, sizeof e->FontName, m->FontName);
        break;
      }
}

// Null for an index out of range and for a skipped style alike. The pointer is valid until
// DWGreleaseTextStyles.
DWGstyleEntry* DWGstyleEntryAt(short index) {
  return index >= 0 && static_cast<size_t>(index) < g_styles.size() ? g_styles[static_cast<size_t>(index)] : nullptr;
}

void DWGreleaseTextStyles() {
  for (DWGstyleEntry* e : g_styles) delete e;
  g_styles.clear();
}

std::string DWGtextCodes(const std::string& text) {
  std::string out;
  const char* p = text.c_str();
  while (*p) {
    int length = 0;
    // A match of length 0 must not count: p would stay where it is and the loop would never end.
    if (DXF_ReplaceCode* r = DXF_FindReplaceCode(p, &length); r && length > 0) {
      // Goes straight to the output, so a replacement is not itself searched for codes.
      out += r->Replacement;
      p += length;
    } else if (p[0] == '^' && p[1] == ' ') {
      out += '^';
      p += 2;
    } else {
      const char* next = sjis::Next(p);
      out.append(p, static_cast<size_t>(next - p));
      p = next;
    }
  }
  const DXF_ConvOptionsRec* options = DXF_GetOptions();
  // Widening comes after the codes, which are matched in their original form, and before the cut,
  // since it can lengthen the text.
  if (options && options->TextMode == 1) out = CVX_ToFullWidth(out);
  // Replacements may grow the text: it is cut on a character boundary.
  out.resize(sjis::CutLength(out.c_str(), 255));
  return out;
}

// One pass over the bytes. "{\H2.5;Ab\Pcd}" loses the brace, skips from the backslash to the
// semicolon, keeps "Ab", turns \P into CR LF, keeps "cd" and loses the last brace.
std::string DWGmtextPlain(const char* text) {
  std::string out;
  if (!text) return out;
  const size_t n = std::strlen(text);
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (Lead(c) && i + 1 < n) {
      out.append(text + i, 2);
      i += 2;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const char k = i + 1 < n ? text[i + 1] : '\0';
    if (k == 'P') {
      out += "\r\n";
      i += 2;
    } else if (k == 'O' || k == 'L' || k == 'l' || k == '~' || k == 'o') {
      i += 2;
    } else if (k == 'U' && i + 2 < n && text[i + 2] == '+') {
      // The code and the four characters of its number, as far as they go.
      i = std::min(n, i + 7);
    } else if (k == '{' || k == '}') {
      out += k;
      i += 2;
    } else {
      // A code with an argument ends at its semicolon; when none follows, the rest of the text is
      // dropped.
      const char* semi = std::strchr(text + i + 1, ';');
      i = semi ? static_cast<size_t>(semi - text) + 1 : n;
    }
  }
  return out;
}

void DWGreadText(CDB_ENTITY* record, const DWGentityOwner& owner) {
  const CDB_TEXT_ENTITY_type& t = record->text;
  if (!t.value) return;
  const std::string whole = DWGrecode(t.value);
  // A first cut, on the raw string; DWGtextCodes cuts again after its replacements.
  std::string text(whole, 0, sjis::CutLength(whole.c_str(), 255));
  if (text.find_first_not_of(' ') == std::string::npos) return;
  // Alignment bits: 1, 2, 4 for left, centre, right and 0x10, 0x20, 0x40 for top, middle, bottom.
  // A baseline text counts as bottom, so halign 1 with valign 3 gives 0x12.
  unsigned short vertical = t.valign == 2 ? 0x20 : t.valign == 3 ? 0x10 : 0x40;
  unsigned short horizontal = 1;
  switch (t.halign) {
    case 1: horizontal = 2; break;
    case 2: horizontal = 4; break;
    case 3:
    // Aligned and fitted texts run between two points, and align_point is the second, so they hang
    // from it as right-bottom text. They are not stretched to the first point.
    case 5: horizontal = 4, vertical = 0x40; break;
    case 4: horizontal = 2, vertical = 0x20; break;
    default: break;
  }
  // DXF places a left-baseline text by its first point and any other justification by the second.
  const bool aligned = t.halign != 0 || t.valign != 0;
  const double x = aligned ? t.align_point[0] : t.point[0], y = aligned ? t.align_point[1] : t.point[1];
  text = DWGtextCodes(text);
  const double angle = t.rotation / 360.0 * 6.283185307;
  // A character is taken as half as wide as high, times the style factor: height 300 and factor
  // 0.8 ask for a width of 120.
  const short font = FontFor(t.style, t.height, t.height * t.width_factor / 2.0, 0.1, true);
  Draw(t, owner, font, x, y, angle, text, static_cast<unsigned short>(horizontal | vertical));
}

void DWGreadMText(CDB_ENTITY* record, const DWGentityOwner& owner) {
  const CDB_MTEXT_ENTITY_type& m = record->mtext;
  std::string text = DWGmtextPlain(DWGrecode(m.text).c_str());
  if (text.empty()) return;
  text = DWGtextCodes(text);
  const short font = FontFor(m.style, m.height, m.height / 2.0, 2.0, false);
  double angle = 0;
  // A zero direction has no angle; the text then stays horizontal.
  if (m.x_direction[0] != 0 || m.x_direction[1] != 0)
    SGE_Angle2Pnt_02(0.0, 0.0, m.x_direction[0], m.x_direction[1], &angle);
  const int a = m.attachment;
  // Attachments run 1 to 9 by rows from the top left: 5 gives 0x20 and 2, the centre, and 9 gives
  // 0x40 and 4, bottom right.
  const unsigned short vertical = a < 4 ? 0x10 : a <= 6 ? 0x20 : 0x40;
  const unsigned short horizontal = a % 3 == 1 ? 1 : a % 3 == 2 ? 2 : 4;
  Draw(m, owner, font, m.point[0], m.point[1], angle, text, static_cast<unsigned short>(horizontal | vertical));
}

short DWGscaledFont(short fontId, double sx, double sy) {
  // Mirroring is not the font's matter; DWGreadBlockText passes the signs on separately.
  sx = std::fabs(sx), sy = std::fabs(sy);
  const bool unscaled = sx >= 0.9999 && sx < 1.0001 && sy >= 0.9999 && sy < 1.0001;
  CAD_FontStruct source{};
  if (unscaled || CLI_GetFont(fontId, &source) != 0) return fontId;
  CAD_FontStruct key{};
  key.SizeType = source.SizeType;
  // Height follows the y scale and width the x scale: a 300 by 150 font at sx 2, sy 0.5 becomes
  // 150 by 300.
  key.Size = source.Size * sy;
  key.Width = source.Width * sx;
  key.LineSpace = source.LineSpace * sy;
  CAD_FontStruct found{};
  const short id = CLI_ScanFont(&key, &found);
  if (id > 0 && std::fabs(found.Size - key.Size) <= 0.1 && std::fabs(found.Width - key.Width) <= 0.1) return id;
  // At the id limit no font is made; the nearest one found stands in, or the unscaled font.
  if (CLI_GetFontMaxId() >= CVX_MaxPrimStyleId) return id > 0 ? id : fontId;
  char name[32];
  for (int n = 1;; ++n) {
    std::snprintf(name, sizeof name, "BlockFont%d", n);
    if (!FontNameExists(name)) break;
  }
  sjis::CopyBounded(key.Name, sizeof key.Name, name);
  // The key of the scan becomes the new font, already holding the scaled sizes; it lacks a name, a
  // face and an id.
  std::memcpy(key.FaceName, source.FaceName, sizeof key.FaceName);
  key.Id = static_cast<int16_t>(CLI_GetFontMaxId() + 1);
  return CLI_SetFont(&key, 0L) == 0 ? key.Id : fontId;
}

void DWGreadBlockText(double* textData, double* blockBase, CDB_ENTITY* insert, char* text, short fontId) {
  if (!textData || !blockBase || !insert || !text) return;
  const CDB_INSERT_ENTITY_type& in = insert->insert;
  const short font = DWGscaledFont(fontId, in.xscale, in.yscale);
  double offset[2] = {in.point[0] - blockBase[0], in.point[1] - blockBase[1]};
  double base[2] = {in.point[0], in.point[1]};
  // Sizes without sign; the two comparisons in the call below hand the mirroring over as flags.
  double scale[2] = {std::fabs(in.xscale), std::fabs(in.yscale)};
  double out[16] = {};
  CLI_ConvertPrim(PRIMDATA_TEXT, textData, offset, base, in.rotation / 360.0 * 6.283185307, scale, out,
                  in.xscale < 0, in.yscale < 0, nullptr);
  CLI_SetFont(font);
  CLI_DrawText(out[0], out[1], out[2], text, static_cast<unsigned short>(static_cast<int>(out[5])));
}

void DWGreadTextStyles(short drawing) {
  DWGreleaseTextStyles();
  DWGeachTableRecord(drawing, CDBStyleTableCount, CDBStyleTableGet,
                     [](short, short got, const CDB_STYLE_TBL_type& rec) {
                       // A record that cannot be read keeps its place: TEXT
                       // records name styles by their table position.
                       if (got < 0 || !rec.name)
                         DWGskipTextStyle();
                       else
                         DWGappendTextStyle(rec.name);
                     });
  // Comes after the whole table is read, because the map looks its names up among the entries.
  DWGapplyFontNames();
}
