// What the R13 tests share: a drawing whose APPID and LAYER tables the test
// gives (as the R13 reader will), its input from bytes, its output to a file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13eed.h"
#include "platform/base/sjis.h"

namespace r13test {

// The DXF samples' folder (TEKUMA_DXF_SAMPLES, else ../shared/dxf-samples
// beside the tree); "" when there is none.
inline std::string SamplesFolder() {
  // A set variable decides alone: if it names no directory the answer is "", and the relative
  // folders are not tried.
  if (const char* e = std::getenv("TEKUMA_DXF_SAMPLES")) return std::filesystem::is_directory(e) ? e : "";
  for (const char* rel : {"/../shared/dxf-samples", "/../../shared/dxf-samples"}) {
    const std::string d = std::string(TEKUMA_SOURCE_DIR) + rel;
    if (std::filesystem::is_directory(d)) return d;
  }
  return "";
}

// The handle is kept as text and compared as text, so it has to be spelled as the code under test
// will ask for it.
struct Record {
  std::string name;
  std::string handle;
};

// The overrides answer the table queries from two plain vectors, so a test can edit `apps` and
// `layers` directly without loading a drawing. The char pointers handed out point into those
// strings and hold only until the vectors or their records change.
class TableDrawing : public CR13Drawing {
 public:
  TableDrawing() : CR13Drawing(nullptr, 0) {}
  // Members go before the base class is destroyed, so the drawing lets go of the output file here;
  // otherwise the base destructor would run with a pointer to the file that m_out had already
  // deleted.
  ~TableDrawing() override { SetDrawingFile(nullptr); }
  std::vector<Record> apps{{"ACAD", "12"}, {"TEKUMA", "5"}, {"KDW", "123"}};
  std::vector<Record> layers{{"0", "F"}, {"WALL", "2A"}};

  const char* FindAppidHandle(const char* name) override {
    for (const Record& r : apps)
      if (sjis::CompareNoCase(r.name.c_str(), name) == 0) return r.handle.c_str();
    return nullptr;
  }
  int GetAppidRecordCount() override { return int(apps.size()); }
  const char* GetAppidHandleAt(int i) override {
    return i >= 0 && i < int(apps.size()) ? apps[size_t(i)].handle.c_str() : nullptr;
  }
  const char* GetAppidNameAt(int i) override {
    return i >= 0 && i < int(apps.size()) ? apps[size_t(i)].name.c_str() : nullptr;
  }
  // The index is the position in `layers`, and letter case is ignored: with the default records
  // "wall" gives 1 and an unlisted name gives -1.
  short FindLayerIndex(const char* name) override {
    for (size_t i = 0; i < layers.size(); ++i)
      if (sjis::CompareNoCase(layers[i].name.c_str(), name) == 0) return short(i);
    return -1;
  }
  // Unlike names, handles must match exactly: "2A" finds index 1 of the default layers, "2a" finds
  // nothing.
  short FindLayerIndexByHandle(const char* handle) override {
    for (size_t i = 0; i < layers.size(); ++i)
      if (layers[i].handle == handle) return short(i);
    return -1;
  }
  const char* GetLayerNameAt(int i) override {
    return i >= 0 && i < int(layers.size()) ? layers[size_t(i)].name.c_str() : nullptr;
  }
  int GetLayerTableCount() override { return int(layers.size()); }
  int GetLtypeTableCount() override { return 1; }

  // The bytes as the drawing's input file, read as `kind`.
  void Input(const kadwix_test::TempFolder& t, const std::string& bytes, int kind) {
    auto* f = new CR13DrawingFile;
    // A failed open leaves the drawing's input and file kind as they were.
    if (f->Open(t.Put("in.dxf", bytes).c_str(), kadwix::CFile::modeRead) != 1) {
      delete f;
      return;
    }
    SetInFile(f);
    SetFileKind(kind);
  }
  // Output to a new file, in ASCII or binary form (its sentinel written),
  // until Close.
  bool Output(const std::string& windowsPath, bool binary) {
    m_out = std::make_unique<CDrawingFile>();
    if (!m_out->Create(windowsPath.c_str())) return false;
    SetDrawingFile(m_out.get());
    CBaseDrawing::SetBinaryDxf(binary ? 1 : 0);
    // The sentinel has to precede the first group, so it is written here; for ASCII nothing is
    // written and the answer is true at once.
    return !binary || m_out->WriteBlock(KDW_BinaryDxfSentinel, 22);
  }
  // A text or 16-bit group in the output's form.
  int Text(short code, const char* text) { return WriteDxfGroup(code, text, short(std::strlen(text) + 1)); }
  int Short(short code, int16_t v) {
    char x[16];
    FormatDxfShort(v, x);
    // The length is 2, the size of the 16-bit value, and not that of the 16-byte buffer.
    return WriteDxfGroup(code, x, 2);
  }
  // The file is flushed and closed before the drawing lets go of it, and deleted last. A second
  // call finds m_out empty and does nothing.
  void Close() {
    if (!m_out) return;
    m_out->FlushWrite();
    m_out->CloseFile();
    SetDrawingFile(nullptr);
    m_out.reset();
  }

 private:
  // Owned here; the drawing is only lent the raw pointer, between Output and Close.
  std::unique_ptr<CDrawingFile> m_out;
};

// One entity object record as make_dwg13.py writes it from the JSON, and
// read by an entity from the drawing's current object record.
struct ObjectRecord {
  std::string bytes;
  explicit ObjectRecord(const std::string& json) {
    kadwix_test::TempFolder t;
    int rc = -1;
    // The JSON goes to the script inside single quotes, so it must not contain one itself.
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py", "record " + t.Linux("r.bin") + " '" + json + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    std::ifstream in(t.Linux("r.bin"), std::ios::binary);
    // The bytes are copied out because the temporary folder lasts only as long as this
    // constructor.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int Read(CR13Drawing& d, CR13Entity& e) {
    // The drawing gets a pointer into `bytes`, not a length. It is cleared again after the read,
    // so that the drawing does not keep pointing into this object once it is gone.
    d.SetObjectRecord(reinterpret_cast<const unsigned char*>(bytes.data()));
    const int ok = e.ReadDwg();
    d.SetObjectRecord(nullptr);
    return ok;
  }
};

// An ASCII DXF text built group by group.
struct Dxf {
  std::string text;
  // Returns the object for chaining: G(0, "LINE").G(8, "0") appends "0\nLINE\n8\n0\n".
  Dxf& G(int code, const std::string& value) {
    text += std::to_string(code) + "\n" + value + "\n";
    return *this;
  }
  // Appended unchanged, so the text must bring its own line ends, the last one included.
  Dxf& Raw(const std::string& groups) {
    text += groups;
    return *this;
  }
};

// ASCII DXF groups, "code\nvalue\n" each.
inline std::string Ascii(const std::vector<std::pair<int, std::string>>& groups) {
  std::string s;
  for (const auto& g : groups) s += std::to_string(g.first) + "\n" + g.second + "\n";
  return s;
}

inline std::vector<unsigned char> Bytes(const KDW_EedRef& ref) {
  return std::vector<unsigned char>(ref.block, ref.block + ref.length);
}

// Our reading of the tables in the lines check_r13.py prints of ezdxf's.
inline std::vector<std::string> TableLines(CR13Drawing& d) {
  std::vector<std::string> out;
  auto num = [](double v) {
    char b[32];
    // Ten significant digits hide rounding noise in the last places: 2.0 prints as "2" and 0.1 +
    // 0.2 as "0.3".
    std::snprintf(b, sizeof b, "%.10g", v);
    return std::string(b);
  };
  auto up = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
  };
  // Fetched before the layers, whose loop looks up linetype handles in it.
  CR13SymbolTable* ltypes = d.GetTable(57);
  for (int i = 0; i < ltypes->GetCount(); ++i) {
    CR13TableRecord* r = ltypes->GetRecordAt(i);
    std::string dashes;
    // Dashes are separated by single spaces; a linetype without dashes ends in a bare "|".
    for (int k = 0; k < r->Ltype().dash_count; ++k) dashes += (k ? " " : "") + num(r->Ltype().dashes[k]);
    out.push_back("T|" + up(r->GetName()) + "|" + dashes);
  }
  CR13SymbolTable* layers = d.GetTable(51);
  for (int i = 0; i < layers->GetCount(); ++i) {
    CR13TableRecord* r = layers->GetRecordAt(i);
    const std::string& h = r->m_ltypeHandle;
    CR13TableRecord* lt = ltypes->FindRecordByHandle(h.c_str());
    // Handles "-1" and "0" stand for BYLAYER and BYBLOCK and win over the lookup; a handle that
    // finds no record gives an empty name. A layer "Wall" of color 3 with handle "0" becomes
    // "L|WALL|3|BYBLOCK".
    const std::string name = h == "-1" ? "BYLAYER" : h == "0" ? "BYBLOCK" : lt ? lt->GetName() : "";
    out.push_back("L|" + up(r->GetName()) + "|" + std::to_string(r->Layer().color) + "|" + up(name));
  }
  CR13SymbolTable* styles = d.GetTable(53);
  for (int i = 0; i < styles->GetCount(); ++i) {
    CR13TableRecord* r = styles->GetRecordAt(i);
    const CDB_STYLE_TBL_type& st = r->Style();
    // The font file may be null, which prints as empty; it keeps its letter case, while the style
    // name is put in capitals.
    out.push_back("S|" + up(r->GetName()) + "|" + (st.font_file ? st.font_file : "") + "|" + num(st.height) + " " +
                  num(st.width_factor));
  }
  CR13SymbolTable* dims = d.GetTable(69);
  for (int i = 0; i < dims->GetCount(); ++i) {
    const CDB_DIMSTYLE_TBL_type& m = dims->GetRecordAt(i)->Dimstyle();
    out.push_back("D|" + up(dims->GetRecordAt(i)->GetName()) + "|" + num(m.dimscale) + " " + num(m.dimasz) + " " +
                  num(m.dimtxt) + " " + num(m.dimclrd) + " " + num(m.dimtad));
  }
  // For these two tables just the names are listed, with no values.
  for (auto [type, tag] : {std::pair<int, const char*>{67, "A|"}, {65, "V|"}}) {
    CR13SymbolTable* t = d.GetTable(type);
    for (int i = 0; i < t->GetCount(); ++i) out.push_back(tag + up(t->GetRecordAt(i)->GetName()));
  }
  // Sorting the lines makes the result independent of the order of records within a table and of
  // the order in which the tables are read above.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace r13test
