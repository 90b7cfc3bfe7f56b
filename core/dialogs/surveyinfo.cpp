/*
 * Reads one selected primitive and lays out its kind, layer, styles, owner and geometry as dialog
 * texts and list rows. Fill copies the stored elements into a vector, and Classify and
 * ClosingSegment judge the figure from it. The same vector is then passed over twice, first for
 * the column widths and then for the rows. The texts go through the g_ buffers on which the form's
 * text controls are built, so Update has to follow each change to them. Fill also leaves the
 * primitive's numbers in g_prim, g_object, g_group and g_attr, from which OK with Ctrl adds its
 * details.
 */
#include "core/dialogs/surveyinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/commands/selection.h"
#include "core/database/custmdata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "platform/windows.h"

namespace {

// Declared ahead because InfoForm passes it to its dialog, while its body needs Info, which needs
// the complete InfoForm.
INT_PTR InfoProc(HWND h, UINT m, WPARAM w, LPARAM l);
constexpr int kList = 1053;
constexpr double kTwoPi = 6.283185307;
// g_owner is the largest because it joins a type name and an object name, each read through a
// 256-byte array, with their labels.
char g_kind[64], g_layer[160], g_lstyle[96], g_color[96], g_back[96], g_font[96], g_pattern[96], g_owner[640];
// The dialog's controls, made at its first use.
struct InfoForm {
  // Must stay the first member: members are constructed in the order declared, and each control
  // below takes this dialog's address.
  C_DIALOGBOX info{894, InfoProc, "SURVEY_INFO"};
  C_TEXT kindText{&info, 1056, g_kind};
  C_TEXT layerText{&info, 1057, g_layer};
  C_TEXT lstyleText{&info, 1048, g_lstyle};
  C_TEXT colorText{&info, 1046, g_color};
  C_TEXT backText{&info, 1047, g_back};
  C_TEXT fontText{&info, 1050, g_font};
  C_TEXT patternText{&info, 1052, g_pattern};
  C_TEXT ownerText{&info, 1054, g_owner};
  C_PUSHBUTTON infoOk{&info, 2};
};
void BindInfoForm(InfoForm& c);
CLIB_FirstUse<InfoForm, BindInfoForm> Info;
INT_PTR InfoProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Info().info.DefWndProc(h, m, unsigned(w), long(l)); }

// The primitive shown and its numbers, for Ctrl+OK.
LONG g_prim = -1, g_object = 0, g_group = 0;
// Filled at the opening and read again by OK with Ctrl, so the IDs added there belong to the
// primitive on show.
CLI_PrimAttrInfoTag g_attr{};

// Cuts the text to N - 1 bytes and ends it with a null; N comes from the array itself, so a
// pointer will not compile here.
template <size_t N>
void Put(char (&out)[N], const std::string& text) {
  std::snprintf(out, N, "%s", text.c_str());
}
// Appends only what fits whole, so a text pressed again and again never
// runs past its buffer nor ends in half a character.
template <size_t N>
void Append(char (&out)[N], const std::string& more) {
  const size_t used = std::strlen(out);
  // The strict comparison keeps a byte for the null: with 96 bytes and 80 used, 15 more fit and 16
  // are dropped whole. The copy of size + 1 brings the null along.
  if (used + more.size() < N) std::memcpy(out + used, more.c_str(), more.size() + 1);
}

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Results longer than 1023 bytes are cut. The format attribute sits on the separate declaration
// above, so the compiler checks the arguments of each call.
std::string Format(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// "12:Wall" gives "Wall"; a name without a colon gives an empty string, which Fill treats as no
// name.
std::string AfterPrefix(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : "";
}

// The meaning of v depends on kind: a segment holds start and end points, a circle centre and
// radius, an arc centre, radius and three angles in radians. An elliptic arc (11) uses all seven
// values. The text is filled for kind 7 alone.
struct Element {
  char kind;
  double v[7];
  std::string text;
};

// ID 0 means no style is set and is answered without a lookup; a lookup returning -1 gives the
// caller's "deleted" wording. strnlen bounds the name in case it fills its field without a null.
template <class Rec>
std::string StyleName(int16_t id, int (*get)(short, Rec*), const char* deleted) {
  if (id == 0) return "未設定";
  Rec r{};
  if (get(id, &r) == -1) return deleted;
  return std::string(r.Name, strnlen(r.Name, sizeof r.Name));
}

// The kind of figure by the walk's code and the segment count.
int Classify(const std::vector<Element>& els, bool hatched, int* segments) {
  // c keeps the last telling kind and n counts segments and spline points. Plain segments leave c
  // at 30, so three lines end as n = 3, c = 30, code 3.
  int c = 30, n = 0;
  bool text = false;
  for (const Element& e : els) {
    switch (e.kind) {
      case 2:
      case 8: ++n; break;
      case 3: ++n, c = 4; break;
      case 4: c = 7; break;
      case 5:
      case 6: c = 8; break;
      case 7: c = 10, text = true; break;
      case 9: c = 1; break;
      case 10: c = 11; break;
      case 11: c = 12; break;
      case 12:
      case 13:
      case 14: c = 13, ++n; break;
      case 15: c = 15; break;
      default: break;
    }
  }
  int code;
  // The order of these tests decides. A single segment wins over whatever c holds; an arc with two
  // segments (n = 2, c = 8) becomes 9, as does a hatched arc without segments.
  if (n == 1)
    code = 2;
  else if (c == 8 && (hatched || n == 2))
    code = 9;
  else if (c == 1 || c == 4)
    code = c;
  else if (n > 0 && c == 30)
    code = 3;
  else if ((c == 7 || c == 8 || c == 11 || c == 12) && n == 0)
    code = c;
  else if (c == 13 || c == 15)
    code = c;
  else
    code = 30;
  // Text overrides the code found above: with one segment it is a dimension, with none a plain
  // text. With two or more segments the code stands.
  if (text && n == 1)
    code = 6;
  else if (text && n == 0)
    code = 10;
  *segments = n;
  return code;
}

// The first segment from the second on that returns to the first one's
// start; the count of segments when none does.
int ClosingSegment(const std::vector<Element>& els, int n) {
  // The index counts segments alone, from 0. A square from (0,0) and back has its fourth segment
  // ending there, so 3 is returned with n = 4, and the caller reads a result below n as closed.
  // Whether neighbouring segments touch is not tested.
  const Element* first = nullptr;
  int i = 0;
  for (const Element& e : els) {
    if (e.kind != 2 && e.kind != 3 && e.kind != 8) continue;
    if (!first) {
      first = &e;
    } else if (std::fabs(e.v[2] - first->v[0]) < 0.001 && std::fabs(e.v[3] - first->v[1]) < 0.001) {
      return i;
    }
    ++i;
  }
  return n;
}

const char* KindText(int code, bool closed) {
  switch (code) {
    case 1: return "点";
    case 2: return "線分";
    case 15: return "無限線";
    case 3: return closed ? "閉多角形" : "連続線";
    case 6: return "寸法線";
    case 4: return "Ｗ線";
    case 7: return "円";
    case 8: return "円弧";
    case 9: return "扇型";
    case 10: return "文字";
    case 11: return "楕円";
    case 12: return "楕円弧";
    case 13: return "スプライン";
    default: return "その他";
  }
}

// A quarter turn, 1.5708 radians, gives about 90; the sign is kept and nothing is reduced to one
// turn.
double Degrees(double radians) { return radians / kTwoPi * 360.0; }

void Fill() {
  CLI_CommandInit();
  g_kind[0] = 0;
  // Cleared before the selection is read, so a failed opening does not leave the former
  // primitive's number behind.
  g_prim = -1;
  CLI_StartSelectPrim();
  g_prim = CLI_GetSelectPrim();
  HWND list = GetDlgItem(Info().info.Hwnd(), kList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // The list is already empty here, so leaving early shows no rows of an earlier primitive.
  if (g_prim < 0 || CLI_SetCurPrim(g_prim) != 0) return;
  g_attr = CLI_PrimAttrInfoTag{};
  CLI_GetPrimAttr(g_prim, &g_attr);
  const bool hatched = g_attr.Pattern > 0;
  std::vector<Element> els;
  CLI_StartPrimTrueData(g_prim);
  // Kind 0 ends the walk. Each step starts from a zeroed Element, so values a kind does not write
  // stay 0 instead of repeating the previous ones. The text is fetched before the next step
  // because CLI_GetPrimText names no element and goes by the current one.
  for (Element e{}; (e.kind = CLI_GetPrimData(e.v)) != 0; e = Element{}) {
    if (e.kind == 7) {
      const char* t = CLI_GetPrimText();
      e.text = t ? t : "";
    }
    els.push_back(e);
  }
  int n = 0;
  const int code = Classify(els, hatched, &n);
  // For codes other than 3 closing equals n, which makes closing < n false and leaves the figure
  // open.
  const int closing = code == 3 ? ClosingSegment(els, n) : n;
  Put(g_kind, KindText(code, closing < n));

  // The attributes.
  CLI_LayerStruct layer{};
  CLI_GetLayer(&layer, g_attr.Layer);
  Put(g_layer, std::string(layer.Name, strnlen(layer.Name, sizeof layer.Name)));
  Put(g_lstyle, StyleName<CAD_LStyleStruct>(g_attr.LStyle, CLI_GetLStyle, "削除された線種"));
  Put(g_color, StyleName<CAD_ColorStruct>(g_attr.Color, CLI_GetColor, "削除された色"));
  Put(g_back, StyleName<CAD_ColorStruct>(g_attr.Back, CLI_GetColor, "削除された色"));
  Put(g_font, StyleName<CAD_FontStruct>(g_attr.Font, CLI_GetFont, "削除されたフォント"));
  Put(g_pattern, StyleName<CAD_PatternStruct>(g_attr.Pattern, CLI_GetPattern, "削除されたパターン"));
  // The owner calls below take no primitive number, so the current primitive is set again after
  // the lookups.
  CLI_SetCurPrim(g_prim);
  g_object = CLI_GetPrimObject();
  g_group = CLI_GetPrimGroup();
  // An object is preferred to a group; the group number is shown when there is no object or it
  // cannot be made current.
  if (g_object > 0 && CLI_SetCurObject(g_object) == 0) {
    const short type = CLI_GetCurObjectType();
    char name[256] = {};
    CLI_GetObjectTypeName(type, name);
    std::string typeName = AfterPrefix(name), objectName;
    // Attribute numbers start at 1 and the search ends at the first failure or empty name. A type
    // without a name skips it, and a matching attribute ends it even if its value cannot be read.
    for (short number = 1; !typeName.empty(); ++number) {
      char att[256] = {};
      if (CLI_GetSystemAttTypeName(type, number, att) < 0 || !att[0]) break;
      if (AfterPrefix(att) == "オブジェクト名") {
        char value[256] = {};
        int copy = 0, mask = 0, seq = 0;
        if (CLI_GetSystemAttribute(number, value, &copy, &mask, &seq) >= 0) objectName = value;
        break;
      }
    }
    Put(g_owner, "ﾀｲﾌﾟ:" + (typeName.empty() ? std::string("無し") : typeName) +
                     " ｵﾌﾞｼﾞｪｸﾄ名:" + (objectName.empty() ? std::string("無し") : objectName));
  } else if (g_group > 0) {
    Put(g_owner, Format("%ld", static_cast<long>(g_group)));
  } else {
    Put(g_owner, "無し");
  }

  // The widths of the numbers and of the labels.
  const int d = CustmData.GetRoundSurvey();
  int w = 1;
  // Widens w to the longest number as printed: with two decimals, 5 and -123.456 give "5.00" and
  // "-123.46", so w becomes 7 and the shorter one is padded on the left.
  auto Width = [&](double v) { w = std::max(w, static_cast<int>(Format("%.*f", d, v).size())); };
  for (const Element& e : els) {
    // How many of v's values are measured. Arcs leave the switch with continue, since their angles
    // must be measured in degrees and not as stored.
    int count = 4;
    switch (e.kind) {
      case 4: count = 3; break;
      case 5:
      case 6:
        Width(e.v[0]), Width(e.v[1]), Width(e.v[2]);
        Width(Degrees(e.v[3])), Width(Degrees(e.v[4])), Width(Degrees(e.v[5]));
        continue;
      case 7: count = 6; break;
      case 9:
      case 12:
      case 13:
      case 14: count = 2; break;
      case 10: count = 5; break;
      case 11: count = 7; break;
      default: break;
    }
    for (int i = 0; i < count; ++i) Width(e.v[i]);
  }
  // The room for the row labels, in bytes. For segments it grows with the count: 12 segments give
  // 2 + 4, and 10 after the addition below. The format pads to this width but does not cut, so a
  // longer label pushes its numbers to the right.
  int label;
  switch (code) {
    case 1: label = 4; break;
    case 2:
    case 3:
    case 15:
    case 4:
    case 13: label = static_cast<int>(std::to_string(n).size()) + 4; break;
    case 6: label = 18; break;
    case 7:
    case 8:
    case 9: label = 10; break;
    case 10: label = 16; break;
    case 11:
    case 12: label = 11; break;
    default: label = 8; break;
  }
  label += 4;
  // Room for three digits, the point and the decimals: with two decimals 359.99 fills the 6
  // exactly, and -270.00 takes one more.
  const int aw = d + 4;  // the angles' width

  // The list.
  std::vector<std::string> lines;
  if (hatched) lines.push_back("基本図形部分");
  auto Point = [&](const std::string& tag, double x, double y) {
    lines.push_back(Format("%-*s X=%*.*f Y=%*.*f", label, tag.c_str(), w, d, x, w, d, y));
  };
  // k numbers the listed elements from 1, while segment counts segments from 0 to match
  // ClosingSegment's index.
  int k = 1, segment = 0;
  for (const Element& e : els) {
    switch (e.kind) {
      case 2:
      case 3:
      case 8:
      case 15:
        lines.push_back(Format("%-*s X=%*.*f Y=%*.*f X=%*.*f Y=%*.*f", label, Format("%4d:線分", k).c_str(), w, d,
                               e.v[0], w, d, e.v[1], w, d, e.v[2], w, d, e.v[3]));
        // The outline ends with the closing segment, so the hatch heading follows it: for a square
        // closing is 3 and the heading comes after row 4. If nothing closes, closing is n, which
        // segment does not reach. The increment stands before the other conditions so that each
        // segment is counted.
        if (e.kind != 15 && segment++ == closing && hatched && code == 3) lines.push_back("ハッチング部分");
        break;
      case 9:
      case 12:
      case 13:
      case 14: Point(Format("%4d:座標", k), e.v[0], e.v[1]); break;
      case 4:
        Point(Format("%4d:円/中心", k), e.v[0], e.v[1]);
        lines.push_back(Format("%-*s  =%*.*f", label, Format("%4d:円/半径", k).c_str(), w, d, e.v[2]));
        // A circle is a complete outline by itself, so the heading needs no search for a closing
        // element.
        if (hatched) lines.push_back("ハッチング部分");
        break;
      case 5:
      case 6:
        Point(Format("%4d:円弧/中心", k), e.v[0], e.v[1]);
        lines.push_back(Format("%-*s  =%*.*f", label, Format("%4d:円弧/半径", k).c_str(), w, d, e.v[2]));
        lines.push_back(Format("%-*s  = 始角:%*.*f 終角:%*.*f 相対:%*.*f", label, Format("%4d:円弧/角度", k).c_str(),
                               aw, d, Degrees(e.v[3]), aw, d, Degrees(e.v[4]), aw, d, Degrees(e.v[5])));
        if (hatched) lines.push_back("ハッチング部分");
        break;
      case 7: {
        if (code == 6) {
          Point(Format("%4d:寸法値表示基準座標", k), e.v[0], e.v[1]);
        } else {
          lines.push_back("テキスト:");
          Point(Format("%4d:ﾃｷｽﾄ表示基準座標", k), e.v[0], e.v[1]);
        }
        // One list line per line of the text; CR, LF and CR LF each break.
        std::string line;
        for (size_t i = 0; i < e.text.size(); ++i) {
          const char ch = e.text[i];
          if (ch == '\r' || ch == '\n') {
            lines.push_back(line), line.clear();
            if (ch == '\r' && i + 1 < e.text.size() && e.text[i + 1] == '\n') ++i;
          } else {
            line += ch;
          }
        }
        // A break at the very end adds no empty row, whereas an empty line inside the text keeps
        // its own.
        if (!line.empty()) lines.push_back(line);
        break;
      }
      case 10:
      case 11: {
        // v[2] and v[3] are the half axis as a vector, so (3, 4) gives a full length of 10.
        const double major = 2.0 * std::sqrt(e.v[2] * e.v[2] + e.v[3] * e.v[3]);
        // In an elliptic arc v[4] and v[5] hold the angles, which puts the eccentricity in v[6].
        const double ecc = e.kind == 10 ? e.v[4] : e.v[6];
        Point(Format("%4d:楕円/中心", k), e.v[0], e.v[1]);
        lines.push_back(Format("%-*s =%*.*f", label, Format("%4d:楕円/軸長１", k).c_str(), w, d, major));
        // An axis of 10 with eccentricity 0.6 gives 10 * sqrt(1 - 0.36) = 8. The fmax keeps an
        // eccentricity above 1 from taking the root of a negative number.
        lines.push_back(Format("%-*s =%*.*f", label, Format("%4d:楕円/軸長２", k).c_str(), w, d,
                               major * std::sqrt(std::fmax(0.0, 1.0 - ecc * ecc))));
        lines.push_back(Format("%-*s  =%*.*f", label, Format("%4d:楕円/傾き", k).c_str(), w, d,
                               Degrees(std::atan2(e.v[3], e.v[2]))));
        if (e.kind == 11)
          lines.push_back(Format("%-*s = 始角:%*.*f 相対:%*.*f", label, Format("%4d:楕円弧/角度", k).c_str(), aw, d,
                                 Degrees(e.v[4]), aw, d, Degrees(e.v[5])));
        if (hatched) lines.push_back("ハッチング部分");
        break;
      }
      // Leaves out the increment of k too, so an unlisted kind makes no gap in the numbering.
      default: continue;
    }
    ++k;
  }
  size_t longest = 0;
  for (const std::string& l : lines) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
    longest = std::max(longest, l.size());
  }
  HDC dc = GetDC(list);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  ReleaseDC(list, dc);
  // A list box does not work out its own scroll width, so it is estimated from the longest row in
  // bytes plus 3 spare characters: 40 bytes at 8 pixels give 344.
  SendMessageA(list, LB_SETHORIZONTALEXTENT, WPARAM((longest + 3) * tm.tmAveCharWidth), 0);
}

}  // namespace

// Fill comes before Update, which would otherwise work on the old texts. Fill looks up the list in
// the dialog's window, so that window must exist by now.
int MSR_SurveyInfoInit(unsigned int, unsigned int, long) {
  Fill();
  Info().info.Center();
  Info().info.Update();
  return 1;
}

int MSR_SurveyInfoOk(unsigned int, unsigned int, long) {
  // The high bit says the key is down at this moment; the mask drops the other bits of the state.
  if (!(GetAsyncKeyState(VK_CONTROL) & 0x8000)) {
    Info().info.Close();
    return 1;
  }
  // g_attr holds the layer's number, and its separate Id has to come from the window's record.
  // Without a current window the zeroed record gives 0.
  CAD_LayerRec layer{};
  if (CurWindow) CurWindow->GetLayer(&layer, g_attr.Layer);
  Append(g_layer, Format("  (ﾚｲﾔ識別番号=%hd, ﾚｲﾔ番号=%hd)", static_cast<short>(layer.Id), g_attr.Layer));
  Append(g_lstyle, Format("  (ID=%hd)", g_attr.LStyle));
  Append(g_color, Format("  (ID=%hd)", g_attr.Color));
  Append(g_back, Format("  (ID=%hd)", g_attr.Back));
  Append(g_font, Format("  (ID=%hd)", g_attr.Font));
  Append(g_pattern, Format("  (ID=%hd)", g_attr.Pattern));
  HWND list = GetDlgItem(Info().info.Hwnd(), kList);
  // Each row goes in at index 0, above those before it, so the calls below run in reverse of the
  // reading order: primitive, group, object. Another press with Ctrl puts the rows in again.
  auto Top = [&](const std::string& line) {
    SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  };
  if (g_object > 0) Top(Format("ｵﾌﾞｼﾞｪｸﾄ番号=%ld", static_cast<long>(g_object)));
  if (g_group > 0) Top(Format("ｸﾞﾙｰﾌﾟ番号=%ld", static_cast<long>(g_group)));
  Top(Format("ﾌﾟﾘﾐﾃｨﾌﾞ番号=%ld", static_cast<long>(g_prim)));
  Info().info.Update();
  return 1;
}

namespace {

// Ties the opening to MSR_SurveyInfoInit and the OK click to MSR_SurveyInfoOk. The array is not
// read after it is built; the cast keeps the compiler from reporting it as unused.
void BindInfoForm(InfoForm& c) {
  const C_EVENT bindings[] = {
      {&c.info, MSR_SurveyInfoInit, unsigned(CLIB_EV_CREATE)},
      {&c.infoOk, MSR_SurveyInfoOk, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// The selection's double click opens the dialog through its hook.
struct Hook {
  // Set during static initialisation, so the selection code can call the dialog through a pointer
  // without including this header.
  Hook() { EDT_PrimInfoDialog = MSR_ShowPrimInfo; }
} g_hook;

}  // namespace

int MSR_ShowPrimInfo() {
  Info().info.Create();
  return 1;
}
// The first call builds the form if nothing has used it yet; the reference is to the same dialog
// that MSR_ShowPrimInfo opens.
C_DIALOGBOX& PrimInfoDialog() { return Info().info; }
