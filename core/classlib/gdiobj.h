// The drawing objects of the class library: the system colours, stock and
// system-colour brushes and pens with tables of solid brushes and pens made
// on demand, a styled pen for the shared paint context, bitmap and cursor
// resources loaded on first use, and a logical-font description that makes,
// turns and chooses fonts and lists the installed families.
#pragma once

#include <cstdint>

#include "core/classlib/containers.h"
#include "platform/windows.h"

class C_PRINTER;
class C_WINDOW;

class C_COLOR {
 public:
  C_COLOR() {}
  // Reads the nineteen system colours.
  void GetColor();

  COLORREF Scrollbar() const { return m_colors[0]; }
  COLORREF Background() const { return m_colors[1]; }
  COLORREF ActiveTitle() const { return m_colors[2]; }
  COLORREF InactiveTitle() const { return m_colors[3]; }
  COLORREF Menu() const { return m_colors[4]; }
  COLORREF Window() const { return m_colors[5]; }
  COLORREF WindowFrame() const { return m_colors[6]; }
  COLORREF MenuText() const { return m_colors[7]; }
  COLORREF WindowText() const { return m_colors[8]; }
  COLORREF TitleText() const { return m_colors[9]; }
  COLORREF ActiveBorder() const { return m_colors[10]; }
  COLORREF InactiveBorder() const { return m_colors[11]; }
  COLORREF AppWorkspace() const { return m_colors[12]; }
  COLORREF Highlight() const { return m_colors[13]; }
  COLORREF HighlightText() const { return m_colors[14]; }
  COLORREF ButtonFace() const { return m_colors[15]; }
  COLORREF ButtonShadow() const { return m_colors[16]; }
  COLORREF GrayText() const { return m_colors[17]; }
  COLORREF ButtonText() const { return m_colors[18]; }

  COLORREF m_colors[19] = {};
};

// One record of the library's brush table.
struct CLIB_BrushRecord {
  COLORREF color;
  HBRUSH brush;
};

// One record of the library's pen table: the style as the caller gave it.
struct CLIB_PenRecord {
  int32_t style;
  int32_t width;
  COLORREF color;
  HPEN pen;
};

class C_BRUSH {
 public:
  C_BRUSH();
  ~C_BRUSH();
  C_BRUSH(const C_BRUSH&) = delete;
  C_BRUSH& operator=(const C_BRUSH&) = delete;

  // The seven stock brushes, and each system-colour brush that is not there.
  void GetBrush();
  void DeleteBrush();
  // A solid brush of the colour: the last one, one from the table, or a new
  // one (kept until Delete or destruction; callers must not delete it).
  HBRUSH Create(COLORREF color);
  // Deletes every brush this object made.
  void Delete();

  HBRUSH Black() const { return Stock().m_black; }
  HBRUSH Dkgray() const { return Stock().m_dkgray; }
  HBRUSH Gray() const { return Stock().m_gray; }
  HBRUSH Hollow() const { return Stock().m_hollow; }
  HBRUSH Ltgray() const { return Stock().m_ltgray; }
  HBRUSH Null() const { return Stock().m_null; }
  HBRUSH White() const { return Stock().m_white; }
  HBRUSH Window() const { return Stock().m_window; }
  HBRUSH WindowFrame() const { return Stock().m_windowFrame; }
  HBRUSH AppWorkspace() const { return Stock().m_appWorkspace; }
  HBRUSH ButtonFace() const { return Stock().m_buttonFace; }
  HBRUSH ButtonShadow() const { return Stock().m_buttonShadow; }
  HBRUSH Highlight() const { return Stock().m_highlight; }
  HBRUSH Brush() const { return m_brush; }

  HBRUSH m_black = nullptr, m_dkgray = nullptr, m_gray = nullptr, m_hollow = nullptr, m_ltgray = nullptr,
         m_null = nullptr, m_white = nullptr;
  HBRUSH m_window = nullptr, m_windowFrame = nullptr, m_appWorkspace = nullptr, m_buttonFace = nullptr,
         m_buttonShadow = nullptr, m_highlight = nullptr;
  HBRUSH m_brush = nullptr;
  COLORREF m_color = 0xFFFFFFFFu;
  LIST m_made{int(sizeof(HBRUSH))};

 private:
  // The stock and system-colour objects fetched at the first question
  // for one (made at every program's start, they cost a handle table and
  // its pages to programs that never paint); after DeleteBrush only
  // GetBrush makes them again.
  const C_BRUSH& Stock() const {
    if (!m_got) const_cast<C_BRUSH*>(this)->GetBrush();
    return *this;
  }
  bool m_got = false;
};

class C_PEN {
 public:
  C_PEN();
  ~C_PEN();
  C_PEN(const C_PEN&) = delete;
  C_PEN& operator=(const C_PEN&) = delete;

  void GetPen();
  // Also forgets the current pen, so the next Create looks in the table.
  void DeletePen();
  // Styles 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 dash-dot-dot, 6 null,
  // 7 inside frame; any other value a solid pen (kept under its own style).
  HPEN Create(int style, int width, COLORREF color);
  void Delete();

  HPEN Black() const { return Stock().m_black; }
  HPEN Null() const { return Stock().m_null; }
  HPEN White() const { return Stock().m_white; }
  HPEN WindowFrame() const { return Stock().m_windowFrame; }
  HPEN ButtonShadow() const { return Stock().m_buttonShadow; }
  HPEN Highlight() const { return Stock().m_highlight; }
  HPEN Pen() const { return m_pen; }

  HPEN m_black = nullptr, m_null = nullptr, m_white = nullptr;
  HPEN m_windowFrame = nullptr, m_buttonShadow = nullptr, m_highlight = nullptr;
  HPEN m_pen = nullptr;
  int32_t m_width = 0;
  int32_t m_style = 0;
  COLORREF m_color = 0;
  LIST m_made{int(sizeof(HPEN))};

 private:
  // Fetched at the first question as the brushes are; after DeletePen
  // only GetPen makes them again.
  const C_PEN& Stock() const {
    if (!m_got) const_cast<C_PEN*>(this)->GetPen();
    return *this;
  }
  bool m_got = false;
};

// The system pen style of a library pen style.
int CLIB_PenStyle(int style);

class C_PENSTYLE {
 public:
  C_PENSTYLE() {}
  ~C_PENSTYLE() { Term(); }
  C_PENSTYLE(const C_PENSTYLE&) = delete;
  C_PENSTYLE& operator=(const C_PENSTYLE&) = delete;

  // Makes the pen (unless it is the current one) and selects it into the
  // shared paint context.
  void Style(int style, int width, COLORREF color);
  void Init();
  void Term();

  HPEN m_pen = nullptr;
  int32_t m_width = 0;
  int32_t m_style = 0;
  COLORREF m_color = 0;
};

class C_BITMAP {
 public:
  C_BITMAP() {}
  explicit C_BITMAP(char const* name);
  explicit C_BITMAP(unsigned short id);
  ~C_BITMAP();
  C_BITMAP(const C_BITMAP&) = delete;
  C_BITMAP& operator=(const C_BITMAP&) = delete;

  // Each drops a loaded bitmap first.
  void Bitmap(char const* name);
  void Bitmap(unsigned short id);
  // Loads on first use from the module that holds a bitmap of the name.
  HBITMAP Bitmap();
  void Init();
  void Term();

  char* m_name = nullptr;  // owned copy
  uint16_t m_id = 0;
  HBITMAP m_bitmap = nullptr;
};

class C_CURSOR {
 public:
  C_CURSOR() {}
  explicit C_CURSOR(char const* name);
  ~C_CURSOR();
  C_CURSOR(const C_CURSOR&) = delete;
  C_CURSOR& operator=(const C_CURSOR&) = delete;

  // Loads on first use from the core module.
  HICON Cursor();
  // Destroys a loaded cursor and loads the named one at once.
  void Cursor(char* const name);

  char* m_name = nullptr;  // owned copy
  HCURSOR m_cursor = nullptr;
};

class C_FONT {
 public:
  C_FONT();
  ~C_FONT();
  C_FONT(const C_FONT&) = delete;
  C_FONT& operator=(const C_FONT&) = delete;

  // mode 1: size is the cell height; otherwise the character height.
  HFONT Font(char const* face, int size, int weight, unsigned char italic, int mode);
  HFONT Font(char const* face, int size, int weight, unsigned char italic, unsigned char underline,
             unsigned char strikeOut, int mode);
  HFONT Font(char const* face, int size, int weight, unsigned char italic, int mode, double widthFactor);
  // Deletes the fonts made before (their handles become invalid) and makes
  // one from the description.
  HFONT Create();
  void Delete();
  HFONT Font() const { return m_font; }
  void Rotate(double degrees);
  // Selects the current font into the shared paint context.
  void Select();
  void SetDialogDefault(char const* face, int size, int weight, unsigned char italic, int ignored);
  int FontDialog(C_WINDOW* owner, unsigned int ignored);
  char* FontName() { return m_lf.lfFaceName; }
  // 1: the size chosen in the dialog (tenths of a point); otherwise the height.
  int FontSize(int which) const;
  void Italic(unsigned char italic) { m_lf.lfItalic = italic; }
  int Italic() const { return m_lf.lfItalic ? 1 : 0; }
  void Weight(int weight) { m_lf.lfWeight = weight; }
  int Weight() const { return m_lf.lfWeight; }
  static int PointToMM(int points);
  int FontListCount();
  // The empty text for an index outside the list. buffer holds 51 bytes.
  void GetFontList(int index, char* buffer);
  void Init();
  void Term();

  uint16_t m_sizeMode = 0;
  int32_t m_escapement = 0;
  HFONT m_font = nullptr;
  LOGFONTA m_lf{};
  CHOOSEFONTA m_cf{};
  C_PRINTER* m_printer = nullptr;
  LIST m_made{int(sizeof(HFONT))};
  double m_widthFactor = 0;

 private:
  void Describe(char const* face, int size, int weight, unsigned char italic, int mode);
  // What the current font was made from: a Create that asks for the same
  // font again keeps it (a text drawn turns the font once per text).
  LOGFONTA m_made_lf{};
};

extern C_COLOR Color;
extern C_BRUSH Brush;
extern C_PEN Pen;
extern C_FONT Font;
extern C_PENSTYLE PenStyle;
