/*
 * Keeps a list of shape fonts and hands out their shapes by position in that list and shape
 * number. A font name is looked up among the fonts already read, then tried as a file in the
 * drawing's folder, then in the support folders, and last in the directory of the control file
 * KADWX.SDX if that is open. Fonts of the same file share one shape set or big font, so a font can
 * hold shapes without a file name of its own. Two maps lead from file names to list positions and
 * must be rebuilt when positions move, while a version number tells the lookup by shape name when
 * its index is out of date. Of a big font just the index stays in memory; the data of a character
 * is read on request.
 */
#include "exchange/interface/shapetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/interface/basedrawing.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

#include <unistd.h>

namespace {

const char kControlHeader[] = "ZQNT Control Shapes";  // 19 bytes, no terminator in the file

// ToUpper changes a zero-ended buffer in place, hence the copy with a zero added. The result ends
// at the first zero byte.
std::string Upper(std::string s) {
  std::vector<char> b(s.begin(), s.end());
  b.push_back(0);
  sjis::ToUpper(b.data());
  return std::string(b.data());
}

// Splits a path into its folder part (with the last separator), base name
// and extension (with its dot), stepping over double-byte characters.
void SplitPath(const std::string& path, std::string& folder, std::string& base, std::string& ext) {
  // The second byte of a double-byte character can equal a backslash, so the walk goes by
  // characters, not bytes. A colon separates only as the second byte of the path: "C:TXT.SHX"
  // gives "C:", "TXT" and ".SHX".
  const char* s = path.c_str();
  const char* lastSep = nullptr;
  for (const char* p = s; *p; p = sjis::Next(p))
    if (*p == '\\' || *p == '/' || (*p == ':' && p == s + 1)) lastSep = p;
  const char* name = lastSep ? lastSep + 1 : s;
  folder.assign(s, size_t(name - s));
  // The search starts at the name, so a dot in a folder name is not taken for an extension. The
  // last dot counts: "A.B.SHX" has the base "A.B".
  const char* dot = nullptr;
  for (const char* p = name; *p; p = sjis::Next(p))
    if (*p == '.') dot = p;
  if (dot) {
    base.assign(name, size_t(dot - name));
    ext = dot;
  } else {
    base = name;
    ext.clear();
  }
}

void CopyName(char* out, size_t size, const std::string& s) { sjis::CopyBounded(out, size, s.c_str()); }

// Low byte first: the bytes 34 12 give 0x1234. There is no range check here, so the caller must
// have made sure that both bytes lie inside the file.
uint16_t U16(const std::vector<unsigned char>& f, size_t at) { return uint16_t(f[at] | f[at + 1] << 8); }

}  // namespace

// ---------------------------------------------------------------- fonts

int CBigFont::IsLeadByte(int code) const {
  // A first byte of 0 counts as a lead byte whatever the ranges say. Otherwise the low byte must
  // lie in one of the ranges, both ends included: 0x81 is 129 and is accepted by a range 129 to
  // 159.
  if (code == 0) return 1;
  int low = code & 0xFF;
  for (size_t i = 0; i < rangeFirsts.size() && i < rangeLasts.size(); ++i)
    if (rangeFirsts[i] <= low && low <= rangeLasts[i]) return 1;
  return 0;
}

// Gaps in the index are entries without a definition and give null like a number out of range. The
// extra shapes are not looked at here; GetShapeWithWidth searches those itself.
const KDW_Shape* CShapeFont::ShapeAt(int number) const {
  if (!shapes || number < 0 || number > highest || size_t(number) >= shapes->index.size()) return nullptr;
  const KDW_Shape& s = shapes->index[size_t(number)];
  return s.definition ? &s : nullptr;
}

CShapeFontList::~CShapeFontList() { Clear(); }

CShapeFont* CShapeFontList::Font(int i) const { return static_cast<CShapeFont*>(GetAt(i)); }

// Takes ownership of the font, which Clear deletes later. Any position outside the list, -1 by
// custom, means the end.
void CShapeFontList::Put(CShapeFont* font, int at) {
  if (at < 0 || at > GetSize())
    Add(font);
  else
    InsertAt(at, font);
}

// The new font points at the same shape set, which therefore outlives the deletion of either font.
// The file name is not copied, nor is the big font, which the caller attaches separately.
void CShapeFontList::AddClone(const CShapeFont* of, int at) {
  CShapeFont* f = new CShapeFont;
  f->highest = of->highest;
  f->dataOffset = of->dataOffset;
  f->shapes = of->shapes;
  Put(f, at);
}

// The name is blanked on purpose: IndexFont then passes over this font, and GetBigFontChar finds
// the file's path through another font that holds the same big font.
void CShapeFontList::ShareBigFont(CShapeFont* font, const CShapeFont* of) {
  font->bigFontName[0] = 0;
  font->bigFont = of->bigFont;
}

void CShapeFontList::Clear() {
  for (int i = 0; i < GetSize(); ++i) delete Font(i);
  RemoveAll();
}

// ---------------------------------------------------------------- files

bool KDW_ReadWholeFile(const char* path, std::vector<unsigned char>& out, uint32_t limit) {
  // On failure the result is empty. A file longer than the limit fails without being read, and an
  // empty file succeeds without a read call.
  out.clear();
  kadwix::CFile f;
  if (!path || !f.Open(path, kadwix::CFile::modeRead | kadwix::CFile::typeBinary | kadwix::CFile::shareDenyNone))
    return false;
  bool ok = false;
  try {
    uint64_t len = f.GetLength();
    if (len <= limit) {
      out.resize(size_t(len));
      ok = len == 0 || f.Read(out.data(), UINT(len)) == len;
    }
    f.Close();
  } catch (const CFileException&) {
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

CShapeTable::CShapeTable(CBaseDrawing* drawing) : m_drawing(drawing) {}

CShapeTable::~CShapeTable() {
  CloseControlShapes();
  m_fonts.Clear();
  ++m_fontsVersion;
}

// Tries the system folder, then the Windows folder. Each failure sets m_controlFailed, which keeps
// LoadInto and AttachBigFont from searching the directory. The file starts with 19 bytes of header
// and a 16-bit count; records of 38 bytes follow from offset 21, each a name of 32 bytes, a 16-bit
// kind and a 32-bit offset.
int CShapeTable::OpenControlShapes() {
  CloseControlShapes();
  m_controlFailed = 0;
  const UINT flags = modeRead | typeBinary | shareDenyNone;  // 32832
  char folder[MAX_PATH];
  bool open = false;
  // When the buffer is too small the call returns the size it would need, so a result not below
  // the buffer size means there is no folder text to use.
  if (GetSystemDirectoryA(folder, sizeof folder) < sizeof folder)
    open = Open((std::string(folder) + "\\KADWX.SDX").c_str(), flags);
  if (!open && GetWindowsDirectoryA(folder, sizeof folder) < sizeof folder)
    open = Open((std::string(folder) + "\\KADWX.SDX").c_str(), flags);
  if (!open) {
    m_controlFailed = 1;
    return 0;
  }
  try {
    uint64_t len = GetLength();
    // Offsets in this file are 32 bits wide, so a longer file is treated as ending at the largest
    // such offset.
    m_controlLength = len > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(len);
  } catch (const CFileException&) {
    m_controlLength = 0;
  }
  char head[19];
  unsigned char count[2];
  if (!ControlRead(0, head, 19) || std::memcmp(head, kControlHeader, 19) != 0 || !ControlRead(19, count, 2)) {
    m_controlFailed = 1;
    CloseControlShapes();
    return 0;
  }
  // The directory holds no more records than the file has room for.
  int32_t n = int16_t(count[0] | count[1] << 8);
  if (n < 0) n = 0;
  // A count of 500 in a file of 401 bytes becomes (401 - 21) / 38 = 10. The subtraction cannot
  // wrap, because the count at offset 19 was read and the file thus has at least 21 bytes.
  n = std::min<int32_t>(n, int32_t((m_controlLength - 21) / 38));
  m_directory.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    unsigned char r[38];
    if (!ControlRead(uint32_t(21 + 38 * i), r, 38)) break;
    KDW_ControlEntry& e = m_directory[size_t(i)];
    std::memcpy(e.name, r, 32);
    // A name may fill all 32 bytes and then has no zero of its own.
    e.name[32] = 0;
    bytes::Reader rd(r + 32, 6);
    e.kind = rd.I16();
    e.offset = rd.U32();
  }
  m_directoryCount = int16_t(n);
  return 1;
}

// Also runs from the destructor, so an error on closing is swallowed. m_controlFailed is left as
// it is, which lets OpenControlShapes record a failure and then close.
void CShapeTable::CloseControlShapes() {
  if (IsOpen()) {
    try {
      Close();
    } catch (const CFileException&) {
    }
  }
  m_directory.clear();
  m_directoryCount = 0;
  m_controlLength = 0;
}

bool CShapeTable::ControlRead(uint32_t offset, void* out, uint32_t n) {
  // The sum is formed in 64 bits: offset 0xFFFFFFF0 with 32 bytes gives 0x100000010 and is
  // refused, where 32 bits would wrap to 16 and pass.
  if (!IsOpen() || uint64_t(offset) + n > m_controlLength) return false;
  try {
    Seek(LONG(offset), begin);
  } catch (const CFileException&) {
    return false;
  }
  return Read(out, n) == n;
}

// The folder keeps its last separator, so a file name can be appended directly. Without a drawing
// or a drawing name it is empty and the candidate is the bare file name.
std::string CShapeTable::DrawingFolder() const {
  const char* name = m_drawing ? m_drawing->GetFileName() : nullptr;
  if (!name) return "";
  std::string folder, base, ext;
  SplitPath(name, folder, base, ext);
  return folder;
}

// The order of the list is the search order. "C:\A;;D:\B\" gives "C:\A\" and "D:\B\": empty parts
// are dropped and a missing separator is added, since callers append the file name directly.
std::vector<std::string> CShapeTable::SupportFolders() const {
  std::vector<std::string> out;
  const char* path = m_drawing ? m_drawing->GetSupportPath() : nullptr;
  if (!path) return out;
  std::string cur;
  auto flush = [&]() {
    if (!cur.empty()) {
      if (cur.back() != '\\') cur += '\\';
      out.push_back(cur);
    }
    cur.clear();
  };
  for (const char* p = path; *p;) {
    size_t n = sjis::CharLen(p);
    if (n == 1 && *p == ';')
      flush();
    else
      cur.append(p, n);
    p += n;
  }
  // The last folder has no semicolon behind it and would be lost without this call.
  flush();
  return out;
}

// ---------------------------------------------------------------- loading

int CShapeTable::LoadFont(const char* fontName, const char* bigFontName) { return LoadInto(fontName, -1, bigFontName); }

// Replaces the font of one style in place. The old font is deleted before the new one is looked
// for, so a failed load leaves an empty font there, not the old one.
int CShapeTable::LoadFontAt(const char* fontName, int index, const char* bigFontName) {
  if (index < 0 || index >= m_fonts.GetSize()) return 0;
  delete m_fonts.Font(index);
  m_fonts.RemoveAt(index);
  ++m_fontsVersion;
  // RemoveAt moved the later fonts down by one. LoadInto looks up positions in the maps, so they
  // have to be right before it runs.
  ReindexFonts();
  // Files that failed earlier get another try, as they may exist by now.
  m_noShapes.clear();
  m_noBigFont.clear();
  if (LoadInto(fontName, index, bigFontName)) return 1;
  // The style keeps its index, so the styles behind it keep theirs.
  AddEmptyFont(index);
  return 0;
}

// Takes the paths as given, with no folder search. When the shapes cannot be read an empty font is
// still added, because the big font needs a font at the end of the list to belong to.
int CShapeTable::LoadFontFile(const char* path, const char* bigFontPath) {
  const int shapes = ReadShapeFile(path, -1);
  if (!shapes) AddEmptyFont();
  const int big = bigFontPath ? ReadBigFontFile(bigFontPath, m_fonts.Font(m_fonts.GetSize() - 1)) : 0;
  return shapes || big;
}

void CShapeTable::AddEmptyFont(int at) {
  const int before = m_fonts.GetSize();
  m_fonts.Put(new CShapeFont, at);
  FontPlaced(at, before);
}

void CShapeTable::IndexFont(int i) {
  const CShapeFont* f = m_fonts.Font(i);
  // A name already known belongs to an earlier font, which stays the one shared.
  if (f->fileName[0]) m_byFile.emplace(f->fileName, i);
  // The big font itself must be there too: LoadControlBigFont fills in the name before it has read
  // the font, so a name alone proves nothing.
  if (f->bigFont && f->bigFontName[0]) m_byBigFont.emplace(f->bigFontName, i);
}

void CShapeTable::ReindexFonts() {
  m_byFile.clear();
  m_byBigFont.clear();
  for (int i = 0; i < m_fonts.GetSize(); ++i) IndexFont(i);
}

// sizeBefore is the length of the list before the font went in. A font put at the end moves no
// other and is indexed alone; one inserted at 1 in a list of 3 turns positions 1 and 2 into 2 and
// 3, so both maps are built anew.
void CShapeTable::FontPlaced(int at, int sizeBefore) {
  if (at < 0 || at >= sizeBefore)
    IndexFont(m_fonts.GetSize() - 1);
  else
    ReindexFonts();
}

// The font's position is not known here. If it is the last one it can be indexed alone, otherwise
// everything is indexed again, which also drops the entry of a big font it held before.
void CShapeTable::BigFontTaken(const CShapeFont* font) {
  const int last = m_fonts.GetSize() - 1;
  if (last >= 0 && m_fonts.Font(last) == font)
    IndexFont(last);
  else
    ReindexFonts();
}

// Puts the font at the given position, or at the end for -1, and returns 1 once shapes were found.
// A big font that cannot be attached does not change that result.
int CShapeTable::LoadInto(const char* fontName, int at, const char* bigFontName) {
  if (!fontName) return 0;
  std::string folder, base, ext;
  // The folder in the font name is dropped: "C:\FONTS\TXT" is searched as TXT.SHX in the drawing's
  // folder and the support folders. Names are put in upper case because the maps compare them byte
  // by byte.
  SplitPath(Upper(fontName), folder, base, ext);
  const std::string candidate = Upper(DrawingFolder() + base + (ext.empty() ? ".shx" : ext));
  const std::vector<std::string> support = SupportFolders();
  std::vector<std::string> supportCandidates;
  for (const std::string& f : support) supportCandidates.push_back(Upper(f + base + (ext.empty() ? ".SHX" : ext)));

  // A font already read from the same file shares its shapes: the first of
  // the list read from any of the candidates.
  int first = -1;
  auto look = [&](const std::string& file) {
    auto it = m_byFile.find(file);
    if (it != m_byFile.end() && (first < 0 || it->second < first)) first = it->second;
  };
  look(candidate);
  for (const std::string& s : supportCandidates) look(s);
  if (first >= 0) {
    const int before = m_fonts.GetSize();
    m_fonts.AddClone(m_fonts.Font(first), at);
    FontPlaced(at, before);
    ++m_fontsVersion;
    // The font was appended for a negative position, so it is the last one; otherwise it sits
    // where it was asked for.
    CShapeFont* added = m_fonts.Font(at < 0 ? m_fonts.GetSize() - 1 : at);
    if (bigFontName && *bigFontName) AttachBigFont(bigFontName, added);
    return 1;
  }
  bool loaded = ReadShapeFileOnce(candidate, at);
  for (size_t i = 0; !loaded && i < supportCandidates.size(); ++i) loaded = ReadShapeFileOnce(supportCandidates[i], at);
  if (!loaded) {
    // Found in no folder: the control-shape file, when it is open.
    if (m_controlFailed) return 0;
    // The whole name as given is compared, without an added extension: "txt" finds an entry "TXT"
    // but not "TXT.SHX". AttachBigFont does add the extension for its search.
    int entry = FindControlEntry(Upper(fontName).c_str());
    if (entry < 0 || !LoadControlFont(entry, at)) return 0;
  }
  CShapeFont* font = m_fonts.Font(at < 0 ? m_fonts.GetSize() - 1 : at);
  if (bigFontName && *bigFontName) AttachBigFont(bigFontName, font);
  return 1;
}

// Searches in the same order as LoadInto: a big font already held, the drawing's folder, the
// support folders, the control file. The font must already be in the list, since BigFontTaken
// indexes by list position.
int CShapeTable::AttachBigFont(const char* bigFontName, CShapeFont* font) {
  std::string folder, base, ext;
  SplitPath(Upper(bigFontName), folder, base, ext);
  const std::string candidate = Upper(DrawingFolder() + base + (ext.empty() ? ".shx" : ext));
  auto shared = m_byBigFont.find(candidate);
  // A font that read another big font since it was indexed no longer holds this one.
  if (shared != m_byBigFont.end() && candidate != m_fonts.Font(shared->second)->bigFontName) {
    ReindexFonts();
    shared = m_byBigFont.find(candidate);
  }
  if (shared != m_byBigFont.end()) {
    const CShapeFont* f = m_fonts.Font(shared->second);
    // A font must not share with itself: ShareBigFont would blank the name through which the file
    // is found again.
    if (f != font && f->bigFont) {
      m_fonts.ShareBigFont(font, f);
      return 1;
    }
  }
  if (ReadBigFontFileOnce(candidate, font)) return 1;
  for (const std::string& s : SupportFolders())
    if (ReadBigFontFileOnce(Upper(s + base + (ext.empty() ? ".SHX" : ext)), font)) return 1;
  if (m_controlFailed) return 0;
  int entry = FindControlEntry((base + (ext.empty() ? ".SHX" : ext)).c_str());
  return entry >= 0 ? LoadControlBigFont(entry, font) : 0;
}

// Remembers each path that failed, so many styles naming one missing font cost a single attempt
// per path. LoadFontAt clears this memory.
bool CShapeTable::ReadShapeFileOnce(const std::string& path, int at) {
  if (m_noShapes.count(path)) return false;
  if (ReadShapeFile(path.c_str(), at)) return true;
  m_noShapes.insert(path);
  return false;
}

// Has its own set of failed paths, because a file refused as a shape file can still be a good big
// font.
bool CShapeTable::ReadBigFontFileOnce(const std::string& path, CShapeFont* font) {
  if (m_noBigFont.count(path)) return false;
  if (ReadBigFontFile(path.c_str(), font)) return true;
  m_noBigFont.insert(path);
  return false;
}

// The font enters the list only after its file was read completely, so a failure leaves the list
// and the maps unchanged; until then the unique_ptr owns it.
int CShapeTable::ReadShapeFile(const char* path, int at) {
  std::vector<unsigned char> file;
  if (!KDW_ReadWholeFile(path, file, kMaxFontFile) || file.size() < 21) return 0;
  char head[22];
  std::memcpy(head, file.data(), 21);
  head[21] = 0;
  std::unique_ptr<CShapeFont> font(new CShapeFont);
  CopyName(font->fileName, sizeof font->fileName, path);
  int ok = 0;
  // The first 21 bytes are compared. For unifont they end behind "1.", so the digit after the dot
  // is not checked.
  if (std::strcmp(head, "AutoCAD-86 shapes 1.1") == 0 || std::strcmp(head, "AutoCAD-86 shapes 1.0") == 0)
    ok = ReadShapes10(file, font.get());
  else if (std::strcmp(head, "AutoCAD-86 unifont 1.") == 0)
    ok = ReadUnifont(file, font.get());
  if (!ok) return 0;
  const int before = m_fonts.GetSize();
  m_fonts.Put(font.release(), at);
  FontPlaced(at, before);
  ++m_fontsVersion;
  return 1;
}

int CShapeTable::ReadShapes10(const std::vector<unsigned char>& file, CShapeFont* font) {
  if (file.size() < 30) return 0;
  // The count stands at offset 28, and a table of 4 bytes per shape, number and length, starts at
  // 30. With 2 shapes the definitions start at 30 + 4 * 2 = 38.
  const size_t n = U16(file, 28);
  if (30 + 4 * n > file.size()) return 0;
  std::vector<KDW_Shape> inOrder(n);
  size_t offset = 30 + 4 * n;
  font->dataOffset = uint32_t(offset);
  for (size_t i = 0; i < n; ++i) {
    inOrder[i].number = U16(file, 30 + 4 * i);
    inOrder[i].length = U16(file, 32 + 4 * i);
    // Definitions follow one another; one that runs past the file is refused.
    if (offset + inOrder[i].length > file.size()) return 0;
    // The added zero ends the name even in a definition that has none, so it can be read as a C
    // string. The stored length does not include it.
    inOrder[i].definition.reset(new unsigned char[inOrder[i].length + 1u]);
    std::memcpy(inOrder[i].definition.get(), file.data() + offset, inOrder[i].length);
    inOrder[i].definition[inOrder[i].length] = 0;
    offset += inOrder[i].length;
  }
  return BuildShapes(file, inOrder, font, true);
}

int CShapeTable::ReadUnifont(const std::vector<unsigned char>& file, CShapeFont* font) {
  if (file.size() < 27) return 0;
  // The count is only as good as the records that follow it.
  const size_t n = U16(file, 25);
  std::vector<KDW_Shape> inOrder;
  size_t at = 27;
  font->dataOffset = 27;
  for (size_t i = 0; i < n; ++i) {
    if (at + 4 > file.size()) return 0;
    KDW_Shape s;
    s.number = U16(file, at);
    s.length = U16(file, at + 2);
    at += 4;
    if (at + s.length > file.size()) return 0;
    s.definition.reset(new unsigned char[s.length + 1u]);
    std::memcpy(s.definition.get(), file.data() + at, s.length);
    s.definition[s.length] = 0;
    at += s.length;
    inOrder.push_back(std::move(s));
  }
  // BuildShapes treats everything behind the first number above 255 as extra. Without sorting, 65,
  // 300, 66 would put 66 among the extras. Equal numbers keep their file order, so the later one
  // wins in the index.
  std::stable_sort(inOrder.begin(), inOrder.end(),
                   [](const KDW_Shape& a, const KDW_Shape& b) { return a.number < b.number; });
  return BuildShapes(file, inOrder, font, false);
}

// Moves the shapes out of inOrder, which is of no use afterwards. With measure set it computes the
// widths, for which m_above has to be known first.
int CShapeTable::BuildShapes(const std::vector<unsigned char>&, std::vector<KDW_Shape>& inOrder, CShapeFont* font,
                             bool measure) {
  // The index runs to the highest number it keeps: those before the first
  // number above 255.
  int highest = 0;
  // For the numbers 65, 66, 300, 67 the highest is 66 and the index gets 67 places; 300 and 67 go
  // to the extras. This loop and the one below must split at the same shape, or the index would be
  // written past its end.
  for (const KDW_Shape& s : inOrder) {
    if (s.number > 255) break;
    highest = std::max<int>(highest, s.number);
  }
  auto set = std::make_shared<KDW_ShapeSet>();
  set->index.resize(size_t(highest) + 1);
  // The font's above value: the first definition byte behind the name.
  m_above = 1.0;
  if (!inOrder.empty()) {
    const KDW_Shape& first = inOrder.front();
    size_t name = std::strlen(reinterpret_cast<const char*>(first.definition.get()));
    // A definition of "TXT", 0, 21 gives 21. If no zero ends the name inside the definition, or
    // nothing follows it, the value stays 1.
    if (name + 1 < first.length) {
      int8_t above = int8_t(first.definition[name + 1]);
      m_above = above == 0 ? 1.0 : double(above);
    }
  }
  bool large = false;
  for (KDW_Shape& s : inOrder) {
    // From the first number above 255 on, every shape is an extra one.
    large = large || s.number > 255;
    if (measure) s.width = MeasureShape(s.definition.get(), s.length);
    if (large) {
      set->extras.push_back(std::move(s));
    } else {
      set->index[s.number] = std::move(s);
    }
  }
  font->highest = int16_t(highest);
  font->shapes = set;
  return 1;
}

// Reads ranges and index, not the character data. Count and range count stand at offsets 27 and
// 29, ranges of 4 bytes follow from 31, then entries of 8 bytes: code, length and offset.
int CShapeTable::ReadBigFontFile(const char* path, CShapeFont* font) {
  std::vector<unsigned char> file;
  if (!KDW_ReadWholeFile(path, file, kMaxFontFile) || file.size() < 31) return 0;
  if (std::memcmp(file.data(), "AutoCAD-86 bigfont 1.0", 22) != 0) return 0;
  int count = int16_t(U16(file, 27));
  int ranges = int16_t(U16(file, 29));
  if (count < 0 || ranges < 0 || 31 + 4 * size_t(ranges) > file.size()) return 0;
  auto big = std::make_shared<CBigFont>();
  for (int i = 0; i < ranges; ++i) {
    big->rangeFirsts.push_back(int16_t(U16(file, 31 + 4 * size_t(i))));
    big->rangeLasts.push_back(int16_t(U16(file, 33 + 4 * size_t(i))));
  }
  size_t at = 31 + 4 * size_t(ranges);
  for (int i = 0; i < count; ++i, at += 8) {
    // One entry past the end refuses the whole file, and the font keeps the big font it had.
    if (at + 8 > file.size()) return 0;
    CBigFont::Entry e{U16(file, at), U16(file, at + 2), bytes::Reader(file.data() + at + 4, 4).U32()};
    // Entries of code 0 are padding, except the first (the font's own record).
    if (e.code == 0 && i != 0) continue;
    big->index.push_back(e);
  }
  // The index count is taken after the padding was left out and can be lower than the count in the
  // file.
  big->rangeCount = int16_t(ranges);
  big->indexCount = int16_t(big->index.size());
  font->bigFont = big;
  CopyName(font->bigFontName, sizeof font->bigFontName, path);
  // Called last, because IndexFont reads both the big font and its name.
  BigFontTaken(font);
  return 1;
}

// The comparison is exact and the first entry of a name wins, so callers pass names in upper case.
int CShapeTable::FindControlEntry(const char* name) const {
  for (size_t i = 0; i < m_directory.size(); ++i)
    if (std::strcmp(m_directory[i].name, name) == 0) return int(i);
  return -1;
}

// The kind of the entry selects the layout: 0 or more is the highest shape number of a plain
// offset table, -1 a counted list whose shapes carry their numbers. Other kinds are no shape fonts
// and give 0. Widths are stored in this file and need no measuring.
int CShapeTable::LoadControlFont(int entry, int at) {
  if (entry < 0 || size_t(entry) >= m_directory.size()) return 0;
  const KDW_ControlEntry& d = m_directory[size_t(entry)];
  std::unique_ptr<CShapeFont> font(new CShapeFont);
  CopyName(font->fileName, sizeof font->fileName, d.name);
  font->dataOffset = d.offset;
  auto set = std::make_shared<KDW_ShapeSet>();
  // The shapes of a font lie apart in the file, so their definitions
  // together are no longer than it: offsets that name one long shape again
  // and again (32767 times 64 KB from a 200 KB file) are damage.
  uint64_t taken = 0;
  // One shape at an offset: length, width, definition.
  auto readShape = [this, &taken](uint32_t offset, KDW_Shape& s, bool withNumber) {
    unsigned char h[12];
    // Length takes 2 bytes and width 8, which makes 10; a number in front adds 2 more.
    uint32_t head = withNumber ? 12 : 10;
    if (!ControlRead(offset, h, head)) return false;
    bytes::Reader r(h, head);
    if (withNumber) s.number = r.U16();
    s.length = r.U16();
    s.width = r.F64();
    taken += head + s.length;
    if (taken > m_controlLength) return false;
    s.definition.reset(new unsigned char[s.length + 1u]);
    s.definition[s.length] = 0;
    return ControlRead(offset + head, s.definition.get(), s.length);
  };
  if (d.kind >= 0) {
    const int k = d.kind;
    set->index.resize(size_t(k) + 1);
    // The table has one 4-byte offset for each number from 0 to the kind, so a kind of 2 needs 12
    // bytes. Checking it first avoids reading part of a table that does not fit.
    if (uint64_t(d.offset) + 4u * (uint64_t(k) + 1) > m_controlLength) return 0;
    for (int i = 0; i <= k; ++i) {
      unsigned char o[4];
      if (!ControlRead(d.offset + 4u * uint32_t(i), o, 4)) return 0;
      uint32_t off = bytes::Reader(o, 4).U32();
      // Offset 0 marks a number without a shape; its place in the index stays empty.
      if (off == 0) continue;
      KDW_Shape s;
      if (!readShape(off, s, false)) return 0;
      s.number = uint16_t(i);
      set->index[size_t(i)] = std::move(s);
    }
    font->highest = int16_t(k);
  } else if (d.kind == -1) {
    unsigned char h[4];
    if (!ControlRead(d.offset, h, 4)) return 0;
    // Two 16-bit numbers precede the offsets: the highest shape number, cut to 255 for the index,
    // and the count of shapes.
    const int m = U16(std::vector<unsigned char>(h, h + 4), 0);
    const uint32_t n = U16(std::vector<unsigned char>(h, h + 4), 2);
    const int highest = std::min(m, 255);
    set->index.resize(size_t(highest) + 1);
    if (uint64_t(d.offset) + 4 + 4u * (uint64_t(n) + 1) > m_controlLength) return 0;
    uint32_t next = 0;
    bool sequential = false;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t off = next;
      if (!sequential) {
        unsigned char o[4];
        if (!ControlRead(d.offset + 4 + 4 * i, o, 4)) return 0;
        off = bytes::Reader(o, 4).U32();
      }
      KDW_Shape s;
      if (!readShape(off, s, true)) return 0;
      // A record at 1000 with 20 definition bytes is followed by one at 1000 + 12 + 20 = 1032. For
      // the numbers 65, 300, 301 the first two offsets come from the table and the third is this
      // value.
      next = off + 12 + s.length;
      // From the first large number on the records follow one another.
      sequential = sequential || s.number > 255;
      if (s.number > 255) {
        s.width = 0;
        set->extras.push_back(std::move(s));
      } else if (s.number <= highest) {
        set->index[s.number] = std::move(s);
      }
    }
    font->highest = int16_t(highest);
  } else {
    return 0;
  }
  font->shapes = set;
  const int before = m_fonts.GetSize();
  m_fonts.Put(font.release(), at);
  FontPlaced(at, before);
  ++m_fontsVersion;
  return 1;
}

// Accepts entries of kind -2. After two 16-bit counts come the ranges with 4 bytes each and the
// index entries with 8 bytes each, and room for all of them is checked before any is read.
int CShapeTable::LoadControlBigFont(int entry, CShapeFont* font) {
  if (entry < 0 || size_t(entry) >= m_directory.size()) return 0;
  const KDW_ControlEntry& d = m_directory[size_t(entry)];
  CopyName(font->bigFontName, sizeof font->bigFontName, d.name);
  if (d.kind != -2) return 0;
  unsigned char h[4];
  if (!ControlRead(d.offset, h, 4)) return 0;
  int count = int16_t(h[0] | h[1] << 8);
  int ranges = int16_t(h[2] | h[3] << 8);
  if (count < 0 || ranges < 0) return 0;
  if (uint64_t(d.offset) + 4 + 4u * uint64_t(ranges) + 8u * uint64_t(count) > m_controlLength) return 0;
  auto big = std::make_shared<CBigFont>();
  // Tells ReadBigFontEntry that the offsets belong to the control file, which has to be open when
  // a character is fetched.
  big->inControlFile = true;
  uint32_t at = d.offset + 4;
  for (int i = 0; i < ranges; ++i, at += 4) {
    unsigned char r[4];
    if (!ControlRead(at, r, 4)) return 0;
    big->rangeFirsts.push_back(int16_t(r[0] | r[1] << 8));
    big->rangeLasts.push_back(int16_t(r[2] | r[3] << 8));
  }
  for (int i = 0; i < count; ++i, at += 8) {
    unsigned char r[8];
    if (!ControlRead(at, r, 8)) return 0;
    bytes::Reader rd(r, 8);
    CBigFont::Entry e;
    e.code = rd.U16();
    e.length = rd.U16();
    e.offset = rd.U32();
    big->index.push_back(e);
  }
  big->rangeCount = int16_t(ranges);
  big->indexCount = int16_t(big->index.size());
  font->bigFont = big;
  BigFontTaken(font);
  return 1;
}

// ---------------------------------------------------------------- width walk

double CShapeTable::MeasureShape(const unsigned char* def, uint32_t length) {
  // Follows the drawing codes of a shape and returns the largest x reached, 0 at least, in units
  // of the font's above value. Moves with the pen up count as well, so the step to the next
  // character is part of the width. The table gives the 16 directions of a vector code in degrees.
  static const double kAngles[16] = {0, 30, 45, 60, 90, 120, 135, 150, 180, 210, 225, 240, 270, 300, 315, 330};
  if (!def) return 0.0;
  uint32_t i = 0;
  while (i < length && def[i]) ++i;  // the name
  ++i;
  const double above = m_above == 0 ? 1.0 : m_above;
  double x = 0, y = 0, scale = 1, maxX = 0;
  double stackX[4], stackY[4];
  int depth = 0;
  bool still = false;  // code 14: the next displacement or vector moves nothing
  // Every read stays inside the definition.
  auto has = [&](uint32_t n) { return i + n <= length; };
  // Displacements are signed bytes: 0xFE is -2.
  auto sb = [&](uint32_t at) { return double(int8_t(def[at])); };
  auto move = [&](double dx, double dy) {
    if (still) return;
    // With scale 1 and an above value of 20, a displacement of 10 adds 0.5.
    x += dx * scale / above;
    y += dy * scale / above;
  };
  while (i < length) {
    const unsigned char c = def[i++];
    if (c == 0) break;
    // Taken before the code is handled, so that code 14 does not clear the flag it has just set.
    // The flag holds for one following code: after 14, a displacement (5,0) is ignored and the
    // next one, (3,0), moves again.
    bool wasStill = still;
    switch (c) {
      case 1:
      case 2: break;
      // Code 3 divides the scale and code 4 multiplies it: a factor of 2 turns 1 into 0.5 or into
      // 2. A definition that ends before the operand gives the width found so far.
      case 3:
      case 4:
        if (!has(1)) return maxX;
        // A factor of 0 would leave no scale to speak of: it is passed over.
        if (def[i] != 0) scale = c == 3 ? scale / sb(i) : scale * sb(i);
        ++i;
        break;
      case 5:
        // The stack has four places. A fifth push, or a pop from the empty stack, ends the walk
        // with the width so far.
        if (depth == 4) return maxX;
        stackX[depth] = x;
        stackY[depth++] = y;
        break;
      case 6:
        if (depth == 0) return maxX;
        --depth;
        x = stackX[depth];
        y = stackY[depth];
        break;
      // Codes 7, 10 and 11 have 1, 2 and 5 operand bytes. They are stepped over so that the next
      // code is read at the right place, and the point does not move.
      case 7: i += 1; break;
      case 8:
        if (!has(2)) return maxX;
        move(sb(i), sb(i + 1));
        i += 2;
        break;
      case 9:
        while (has(2) && (def[i] || def[i + 1])) {
          move(sb(i), sb(i + 1));
          i += 2;
          // Taken for each pair, because the path may turn back: (5,0) and (-5,0) end at 0 but
          // reached 5.
          maxX = std::max(maxX, x);
        }
        i += 2;
        break;
      case 10: i += 2; break;
      case 11: i += 5; break;
      case 12:
        if (!has(3)) return maxX;
        x += sb(i) * scale / above;
        y += sb(i + 1) * scale / above;
        i += 3;
        break;
      case 13:
        // Each element has three bytes, displacement and bulge, but the end mark is just two zero
        // bytes. That is why two bytes are tested first and the third afterwards.
        while (has(2) && (def[i] || def[i + 1])) {
          if (!has(3)) return maxX;
          x += sb(i) * scale / above;
          y += sb(i + 1) * scale / above;
          i += 3;
          maxX = std::max(maxX, x);
        }
        i += 2;
        break;
      case 14: still = true; break;
      default: {
        // The high four bits are the length, the low four the direction. Dividing by the larger of
        // cosine and sine gives the longer component the full length: 0x42 moves (4, 4), and 0x41
        // about (4, 2.31).
        const double len = c >> 4;
        const double a = kAngles[c & 15] * 3.141592653589793 / 180.0;
        const double ca = std::cos(a), sa = std::sin(a);
        const double m = std::max(std::fabs(ca), std::fabs(sa));
        move(len * ca / m, len * sa / m);
        break;
      }
    }
    if (wasStill) still = false;
    maxX = std::max(maxX, x);
  }
  return maxX;
}

// ---------------------------------------------------------------- lookups

short CShapeTable::GetShapeName(CDB_SHAPE_ENTITY_type* shape, char* name) {
  return shape ? GetShapeName(shape->style, shape->shape_number, name) : short(-1);
}

// No buffer size is passed, so the caller's buffer must have room for the whole name and its zero.
short CShapeTable::GetShapeName(short style, short number, char* name) {
  const CShapeFont* f = m_fonts.Font(style);
  const KDW_Shape* s = f ? f->ShapeAt(number) : nullptr;
  if (!s || !name) return -1;
  std::strcpy(name, reinterpret_cast<const char*>(s->definition.get()));
  return 1;
}

bool CShapeTable::HasShape(short style, short number) const {
  const CShapeFont* f = m_fonts.Font(style);
  return f && f->ShapeAt(number);
}

short CShapeTable::GetShapeData(CDB_SHAPE_ENTITY_type* shape, char* data) {
  return shape ? GetShapeData(shape->style, shape->shape_number, data) : short(-1);
}

short CShapeTable::GetShapeData(short style, short number, char* data) {
  const CShapeFont* f = m_fonts.Font(style);
  const KDW_Shape* s = f ? f->ShapeAt(number) : nullptr;
  if (!s || !data) return -1;
  const char* def = reinterpret_cast<const char*>(s->definition.get());
  // For a definition "A", 0, 5, 6, 0 with length 5 the name has 1 byte and 5 - 1 - 1 = 3 bytes are
  // handed out.
  size_t name = std::strlen(def);
  // Every byte behind the name (zero bytes are part of a definition), and
  // a zero after them.
  const size_t n = name < s->length ? s->length - name - 1 : 0;
  if (n) std::memcpy(data, def + name + 1, n);
  data[n] = 0;
  return 1;
}

// The entity's own style and shape number are passed by reference, so they receive the result, and
// both become -1 when the name is not found.
short CShapeTable::GetShapeId(CDB_SHAPE_ENTITY_type* shape, const char* name) {
  if (!shape) return -1;
  return GetShapeId(shape->style, shape->shape_number, name);
}

short CShapeTable::GetShapeId(short& style, short& number, const char* name) {
  style = number = -1;
  if (!name) return -1;
  // The first shape of each name, fonts and numbers in order, indexed once
  // for every state of the font list.
  if (m_indexedVersion != m_fontsVersion) {
    m_nameIndex.clear();
    for (int i = 0; i < m_fonts.GetSize(); ++i) {
      const CShapeFont* f = m_fonts.Font(i);
      for (int n = 0; n <= f->highest; ++n)
        if (const KDW_Shape* s = f->ShapeAt(n))
          m_nameIndex.emplace(reinterpret_cast<const char*>(s->definition.get()), std::make_pair(short(i), short(n)));
    }
    m_indexedVersion = m_fontsVersion;
  }
  auto it = m_nameIndex.find(name);
  if (it == m_nameIndex.end()) return -1;
  style = it->second.first;
  number = it->second.second;
  return number;
}

int CShapeTable::GetShape(int font, int number, const unsigned char** definition) {
  return GetShapeWithWidth(font, number, definition, nullptr);
}

// Returns the length of the definition, and 0 for an unknown number. The definition handed out
// still belongs to the font's shape set and must not be deleted by the caller.
int CShapeTable::GetShapeWithWidth(int font, int number, const unsigned char** definition, double* width) {
  const CShapeFont* f = m_fonts.Font(font);
  if (!f || !f->shapes) return 0;
  const KDW_Shape* s = f->ShapeAt(number);
  // Numbers above 255 are found just here, as are lower ones that came after a large number in the
  // file. Of equal numbers the last one is taken, as in the index.
  if (!s)
    for (const KDW_Shape& e : f->shapes->extras)
      if (e.number == number) s = &e;
  if (!s) return 0;
  if (definition) *definition = s->definition.get();
  if (width) *width = s->width;
  return s->length;
}

// The caller gets a new array and frees it with delete[]. A big font of 500 entries with the range
// 129 to 159 gives 500, 1, 129, 159; a font without a big font gives null.
int32_t* CShapeTable::GetBigFontRanges(int font) {
  const CShapeFont* f = m_fonts.Font(font);
  if (!f || !f->bigFont) return nullptr;
  const CBigFont& b = *f->bigFont;
  int32_t* out = new int32_t[2 + 2 * b.rangeFirsts.size()];
  out[0] = b.indexCount;
  out[1] = b.rangeCount;
  for (size_t i = 0; i < b.rangeFirsts.size(); ++i) {
    out[2 + 2 * i] = b.rangeFirsts[i];
    out[3 + 2 * i] = b.rangeLasts[i];
  }
  return out;
}

// Returns the number of bytes and a new array that the caller frees with delete[], or 0 when there
// is no such character.
int CShapeTable::GetBigFontChar(int font, int first, int second, unsigned char** data) {
  const CShapeFont* owner = m_fonts.Font(font);
  if (!owner || !owner->bigFont || !data || !owner->bigFont->IsLeadByte(first)) return 0;
  const CBigFont& b = *owner->bigFont;
  // The path of the file the big font came from: its own name or the sharer's.
  const char* path = owner->bigFontName;
  for (int i = 0; !path[0] && i < m_fonts.GetSize(); ++i)
    if (m_fonts.Font(i)->bigFont == owner->bigFont) path = m_fonts.Font(i)->bigFontName;
  // The first byte is the high one: 0x81 and 0x40 look up the code 0x8140.
  const uint16_t code = uint16_t(first * 256 + second);
  for (const CBigFont::Entry& e : b.index)
    if (e.code == code) return ReadBigFontEntry(b, e, path, data);
  return 0;
}

int CShapeTable::ReadBigFontEntry(const CBigFont& big, const CBigFont::Entry& e, const char* path,
                                  unsigned char** data) {
  // A character without data has nothing to hand out.
  *data = nullptr;
  if (e.length == 0) return 0;
  std::unique_ptr<unsigned char[]> out(new unsigned char[e.length + 1u]);
  out[e.length] = 0;
  // From the control file just the bytes of the character are read. From a font file the whole
  // file is read anew for each character, so callers that need one often should keep it.
  if (big.inControlFile) {
    if (!ControlRead(e.offset, out.get(), e.length)) return 0;
  } else {
    std::vector<unsigned char> file;
    if (!KDW_ReadWholeFile(path, file, kMaxFontFile) || uint64_t(e.offset) + e.length > file.size()) return 0;
    std::memcpy(out.get(), file.data() + e.offset, e.length);
  }
  *data = out.release();
  return e.length;
}

// Returns the position of the font, or -1. The name as given is compared too, because fonts from
// the control file carry the entry's name and no path.
int CShapeTable::FindOrLoadFont(const char* name) {
  if (!name) return -1;
  std::string folder, base, ext;
  SplitPath(Upper(name), folder, base, ext);
  const std::string candidate = Upper(DrawingFolder() + base + (ext.empty() ? ".shx" : ext));
  for (int i = 0; i < m_fonts.GetSize(); ++i)
    if (candidate == m_fonts.Font(i)->fileName || Upper(name) == m_fonts.Font(i)->fileName) return i;
  return LoadFont(name, nullptr) ? m_fonts.GetSize() - 1 : -1;
}

// ---------------------------------------------------------------- fuzz entries

namespace kadwix_fuzz {

int ShapeFileOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    CShapeTable t(nullptr);
    std::string win = winpath::ToWindows(path);
    // The bytes as a shapes or unifont file and as a big-font file.
    if (t.LoadFontFile(win.c_str(), win.c_str())) {
      // A definition has a 16-bit length, at most 65535 bytes, so this buffer holds any name or
      // data with its zero.
      char buf[70000];
      short style, number;
      for (int n = 0; n < 256; ++n) {
        t.GetShapeName(0, short(n), buf);
        t.GetShapeData(0, short(n), buf);
      }
      t.GetShapeId(style, number, "A");
      unsigned char* ch = nullptr;
      if (t.GetBigFontChar(0, 0x81, 0x40, &ch)) delete[] ch;
      delete[] t.GetBigFontRanges(0);
    }
  });
  return 0;
}

int ControlShapesOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    // The table looks for a fixed file name in the system folders, so the input is moved to that
    // name in a folder of its own, which then stands in for both folders.
    std::string folder = path + ".d";
    if (!kernel::MakeFolders(folder)) return;
    std::string target = folder + "/KADWX.SDX";
    std::rename(path.c_str(), target.c_str());
    kernel::SetWindowsFolders(folder.c_str(), folder.c_str());
    {
      // The table lives in its own block so that its destructor closes the control file before the
      // file is moved back.
      CShapeTable t(nullptr);
      if (t.OpenControlShapes()) {
        // Every entry as a style's font, and as the big font of that style.
        for (int i = 0; i < t.DirectoryCount() && i < 64; ++i) {
          const KDW_ControlEntry* e = t.DirectoryEntry(i);
          if (t.LoadFont(e->name, e->name)) {
            char buf[70000];
            for (int n = 0; n < 256; ++n) t.GetShapeName(short(t.GetFontCount() - 1), short(n), buf);
            unsigned char* ch = nullptr;
            if (t.GetBigFontChar(t.GetFontCount() - 1, 0x81, 0x40, &ch)) delete[] ch;
          }
        }
        t.FindOrLoadFont("TXT");
      }
    }
    kernel::SetWindowsFolders(nullptr, nullptr);
    // The file goes back to its first path before the folder is removed, since rmdir removes only
    // empty folders.
    std::rename(target.c_str(), path.c_str());
    ::rmdir(folder.c_str());
  });
  return 0;
}

}  // namespace kadwix_fuzz
