// Shape and big-font files: the SHAPE entities and text styles of a drawing
// name their shapes through the STYLE table; every style loads one shape font
// (a shapes file, a unifont file, or a font of the control-shape file
// "\KADWX.SDX") and, optionally, a big font. The font list holds one font per
// style in load order, so a font's index is the style index that SHAPE
// records carry; a style whose font is found nowhere keeps its place through
// an empty font.
//
// Every file is read whole into memory (at most kMaxFontFile bytes) and
// parsed within its bytes: counts and lengths are believed only as far as
// the file holds them. Fonts that share another style's shapes or big font
// hold them by shared ownership, so removing one font never leaves another
// with freed shapes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "exchange/interface/cdbrecords.h"
#include "exchange/interface/drawingfile.h"
#include "platform/mfc/afxcoll.h"

class CBaseDrawing;

// One shape of a font: the definition (name, NUL, definition bytes; a zero
// byte is kept behind the length so the name always ends) and its width.
struct KDW_Shape {
  uint16_t number = 0;
  uint16_t length = 0;
  double width = 0.0;
  std::unique_ptr<unsigned char[]> definition;  // null: no shape of this number
};

// The shapes a font read: the index by number (0 to highest) and the shapes
// numbered above 255.
struct KDW_ShapeSet {
  std::vector<KDW_Shape> index;
  std::vector<KDW_Shape> extras;
};

class CBigFont {
 public:
  struct Entry {
    uint16_t code;
    uint16_t length;
    uint32_t offset;
  };
  CString name;
  int16_t indexCount = 0;
  int16_t rangeCount = 0;
  std::vector<int16_t> rangeFirsts;
  std::vector<int16_t> rangeLasts;
  std::vector<Entry> index;
  // Where the character data is read from: the big-font file, or the
  // control-shape file (offsets from its start).
  bool inControlFile = false;

  // 1 when code is 0 or its low byte lies within an escape range.
  int IsLeadByte(int code) const;
};

class CShapeFont : public CObject {
 public:
  char fileName[132] = {};     // upper-case path, directory name, or "" (shared or empty)
  char bigFontName[132] = {};  // path or directory name of its own big font, or ""
  int16_t highest = -1;        // highest number of the shape index; -1 none
  uint32_t dataOffset = 0;
  std::shared_ptr<KDW_ShapeSet> shapes;
  std::shared_ptr<CBigFont> bigFont;

  const KDW_Shape* ShapeAt(int number) const;
  uint16_t ExtraCount() const { return shapes ? static_cast<uint16_t>(shapes->extras.size()) : 0; }
};

class CShapeFontList : public CObArray {
 public:
  ~CShapeFontList() override;
  CShapeFont* Font(int i) const;
  // A font sharing the shapes of `of` (no file name, no big font), appended
  // or inserted at `at` (-1 appends).
  void AddClone(const CShapeFont* of, int at = -1);
  // The font takes `of`'s big font without a name of its own.
  void ShareBigFont(CShapeFont* font, const CShapeFont* of);
  void Put(CShapeFont* font, int at);
  void Clear();
};

// The control-shape directory: name (upper case), kind, data offset.
struct KDW_ControlEntry {
  char name[33];
  int16_t kind;
  uint32_t offset;
};

class CShapeTable : public kadwix::CFile {
 public:
  enum { kMaxFontFile = 16 << 20 };
  explicit CShapeTable(CBaseDrawing* drawing);
  ~CShapeTable() override;

  // The control-shape file of the system folder, else of the Windows folder.
  int OpenControlShapes();
  void CloseControlShapes();
  int ControlFileFailed() const { return m_controlFailed; }
  int16_t DirectoryCount() const { return m_directoryCount; }
  const KDW_ControlEntry* DirectoryEntry(int i) const {
    return i >= 0 && size_t(i) < m_directory.size() ? &m_directory[size_t(i)] : nullptr;
  }

  // Loading: 1, or 0 when the font is found nowhere (the list is unchanged).
  int LoadFont(const char* fontName, const char* bigFontName);
  int LoadFontAt(const char* fontName, int index, const char* bigFontName);
  // A style's font read again in place of the one at the index (LoadFontAt).
  int ReloadShapeFile(const char* file, int index, const char* bigFont) { return LoadFontAt(file, index, bigFont); }
  // Reads the shapes or unifont file at the path as a new font (an empty
  // one when it is none), and the big-font file at bigFontPath (when given)
  // as its big font; 1 when either was read.
  int LoadFontFile(const char* path, const char* bigFontPath);
  // The stand-in of a style whose font was found nowhere: appended (or put
  // at `at`), so later styles keep their indexes.
  void AddEmptyFont(int at = -1);

  // Lookups: 1, or -1 when style or number is out of range or has no shape.
  short GetShapeName(CDB_SHAPE_ENTITY_type* shape, char* name);
  short GetShapeName(short style, short number, char* name);
  // Whether the style's font holds a shape of the number.
  bool HasShape(short style, short number) const;
  short GetShapeData(CDB_SHAPE_ENTITY_type* shape, char* data);
  short GetShapeData(short style, short number, char* data);
  // The shape number (style and number set), or -1 with both -1.
  short GetShapeId(CDB_SHAPE_ENTITY_type* shape, const char* name);
  short GetShapeId(short& style, short& number, const char* name);

  // A shape's definition length and bytes (numbers above 255 too); 0 none.
  int GetShape(int font, int number, const unsigned char** definition);
  int GetShapeWithWidth(int font, int number, const unsigned char** definition, double* width);
  int GetFontCount() const { return m_fonts.GetSize(); }
  CShapeFont* GetFont(int i) const { return m_fonts.Font(i); }
  // Index count, range count and the ranges as pairs, in a new block of
  // 32-bit values (delete[]); null without a big font.
  int32_t* GetBigFontRanges(int font);
  // The character's data (new block, delete[]) and its length; 0 when the
  // code is not a character of the big font.
  int GetBigFontChar(int font, int first, int second, unsigned char** data);
  int ReadBigFontEntry(const CBigFont& big, const CBigFont::Entry& e, const char* path, unsigned char** data);
  // The index of the font of that name, loading it when needed; -1.
  int FindOrLoadFont(const char* name);

  double AboveValue() const { return m_above; }
  // The width of one definition (name, NUL, bytes) in above units.
  double MeasureShape(const unsigned char* definition, uint32_t length);

 private:
  int LoadInto(const char* fontName, int at, const char* bigFontName);
  int ReadShapeFile(const char* path, int at);
  int ReadShapes10(const std::vector<unsigned char>& file, CShapeFont* font);
  int ReadUnifont(const std::vector<unsigned char>& file, CShapeFont* font);
  int BuildShapes(const std::vector<unsigned char>& file, std::vector<KDW_Shape>& inOrder, CShapeFont* font,
                  bool measure);
  int ReadBigFontFile(const char* path, CShapeFont* font);
  // The two readers for the styles' loads: a file refused once is not asked
  // again (m_noShapes, m_noBigFont).
  bool ReadShapeFileOnce(const std::string& path, int at);
  bool ReadBigFontFileOnce(const std::string& path, CShapeFont* font);
  int AttachBigFont(const char* bigFontName, CShapeFont* font);
  int FindControlEntry(const char* name) const;
  int LoadControlFont(int entry, int at);
  int LoadControlBigFont(int entry, CShapeFont* font);
  // Reads at a control-file offset; false beyond its end.
  bool ControlRead(uint32_t offset, void* out, uint32_t n);
  // The drawing's folder ("C:\dir\") and the support path's folders.
  std::string DrawingFolder() const;
  std::vector<std::string> SupportFolders() const;
  // The indexes of the fonts by file and big-font name: font i learnt, all
  // fonts learnt again (after an insertion or removal moved them), a font put
  // in at `at` (-1 appends) into a list of sizeBefore fonts, and a font that
  // took a big font.
  void IndexFont(int i);
  void ReindexFonts();
  void FontPlaced(int at, int sizeBefore);
  void BigFontTaken(const CShapeFont* font);

  CBaseDrawing* m_drawing;
  CShapeFontList m_fonts;
  // Bumped by every change of the font list; the name index follows it.
  uint64_t m_fontsVersion = 0;
  uint64_t m_indexedVersion = ~uint64_t(0);
  std::unordered_map<std::string, std::pair<short, short>> m_nameIndex;
  // The first font of the list read from each file and the first holding
  // each big font of its own: the ones a later style shares. Every style of
  // a drawing asks them, so a list walk each time made a table of n styles
  // cost n squared (a DXF of 30000 styles whose font is missing took 14 s).
  std::unordered_map<std::string, int> m_byFile;
  std::unordered_map<std::string, int> m_byBigFont;
  // Files that held no shape font, and no big font, when a style asked: a
  // missing font is looked for once, not by every style naming it (each look
  // walks the folders of the path without regard to case). An edit of a
  // style's font (LoadFontAt) looks again; LoadFontFile always reads.
  std::unordered_set<std::string> m_noShapes;
  std::unordered_set<std::string> m_noBigFont;
  int16_t m_directoryCount = 0;
  std::vector<KDW_ControlEntry> m_directory;
  int16_t m_controlFailed = 0;
  uint32_t m_controlLength = 0;
  double m_above = 1.0;
};

// Reads a whole file (at most `limit` bytes); false when it cannot be read
// or is larger.
bool KDW_ReadWholeFile(const char* path, std::vector<unsigned char>& out, uint32_t limit);

namespace kadwix_fuzz {
// A shapes, unifont or big-font file loaded as a style's font.
int ShapeFileOne(const uint8_t* data, size_t size);
// A control-shape file opened and every font of its directory loaded.
int ControlShapesOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
