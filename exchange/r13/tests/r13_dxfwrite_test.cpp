// R13 drawings saved as DXF R13, ASCII and binary: the files of other
// writers read and saved again, as ezdxf opens and audits them
// (check_write.py), the frame's sections and the end of the input, and
// saves that fail without touching the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/tests/r13fixture.h"
#include "platform/kernel/paths.h"

namespace {

using r13test::SamplesFolder;

// The shared samples or the test's end: a failure when CI is set.
#define R13_SAMPLES_OR_SKIP(folder)                                 \
  if ((folder).empty()) {                                           \
    if (std::getenv("CI")) FAIL() << "the DXF samples are missing"; \
    GTEST_SKIP() << "no ../shared/dxf-samples";                     \
  }

using kadwix_test::TempFolder;

// The AC1012 files the samples' manifest lists.
std::vector<std::string> R13Samples(const std::string& folder) {
  // Reads the tab-separated manifest row by row and keeps the paths whose fifth column is AC1012.
  // A folder without a manifest gives an empty list, since the first getline on the unopened
  // stream fails; the first test asserts that the list is not empty.
  std::vector<std::string> out;
  std::ifstream m(folder + "/manifest.tsv");
  std::string line;
  while (std::getline(m, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, '\t');) cols.push_back(c);
    // The size test comes first because blank or short rows have no cols[4]. A row "a.dxf, x, y,
    // z, AC1012" in five columns yields folder/a.dxf.
    if (cols.size() > 4 && cols[4] == "AC1012") out.push_back(folder + "/" + cols[0]);
  }
  return out;
}

// Binary mode keeps zeros and CR LF pairs as they are on disk, which the byte comparisons below
// depend on. A file that can't be opened gives an empty string, not an error.
std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Splits at "\n" alone, so a "\r" before it stays on the line and Parse strips it. A last line
// without a newline still counts, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

// What ezdxf lists of a file; the audit's lines apart.
struct Listing {
  std::vector<std::string> audit, items;
};
Listing Ezdxf(const std::string& linuxPath) {
  // Starts at -1 so that an exit status nobody filled in fails the check below, just as a script
  // that ended in error does.
  int rc = -1;
  Listing l;
  const std::string out = r12test::RunScript("exchange/r13/tests/check_write.py", "list " + linuxPath, &rc);
  // Lines starting with AUDIT or "ERR " go to the audit list, the rest to items. The two are kept
  // apart because a save must have a faultless audit of its own, while its items are compared with
  // those of its source.
  for (const std::string& line : Lines(out))
    (line.compare(0, 5, "AUDIT") == 0 || line.compare(0, 4, "ERR ") == 0 ? l.audit : l.items).push_back(line);
  // Not fatal: the listing is still returned and the caller's comparisons run too, with the
  // script's whole output printed here to explain them.
  EXPECT_EQ(rc, 0) << linuxPath << "\n" << out;
  return l;
}

// The drawing read from a DXF file (loaded whole).
struct Opened {
  CR13Drawing d{nullptr, 0};
  bool ok = false;
  explicit Opened(const std::string& linuxPath) {
    // The three steps run in this order and stop at the first that fails, which leaves ok false.
    // Callers must test ok before using d.
    ok = d.OpenDXF(winpath::ToWindows(linuxPath).c_str(), CDB_OPEN_READ) && d.LoadDXF() && d.TriggerLoading();
  }
};

TEST(R13DxfWrite, SamplesSavedInBothFormsOpenInEzdxfWithTheirContents) {
  const std::string folder = SamplesFolder();
  R13_SAMPLES_OR_SKIP(folder);
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::vector<std::string> samples = R13Samples(folder);
  ASSERT_FALSE(samples.empty());
  TempFolder t;
  for (const std::string& src : samples) {
    SCOPED_TRACE(src);
    Opened in(src);
    ASSERT_TRUE(in.ok) << in.d.GetError();
    // Saved in both forms, the library reads the same drawing back.
    EXPECT_EQ(KDW_R13RoundTrip(src), "");
    const Listing theirs = Ezdxf(src);
    // The one loaded drawing is saved twice, first as ASCII, then as binary. The second pass
    // therefore also shows that a save leaves the drawing fit to be saved again with the same
    // contents.
    for (int binary = 0; binary < 2; ++binary) {
      const std::string out = t.Linux(binary ? "b.dxf" : "a.dxf");
      ASSERT_EQ(in.d.SaveAsDXF(winpath::ToWindows(out).c_str(), binary), 0);
      const std::string bytes = Bytes(out);
      // Comparing the two truths checks both directions: the binary save must begin with the 18
      // characters of the sentinel, and the ASCII save must not.
      EXPECT_EQ(bytes.compare(0, 18, "AutoCAD Binary DXF") == 0, binary == 1);
      const Listing ours = Ezdxf(out);
      // The audit list must be this single line, so an extra ERR line fails the test as surely as
      // a count other than 0.
      EXPECT_EQ(ours.audit, std::vector<std::string>{"AUDIT 0"}) << binary;
      EXPECT_EQ(ours.items, theirs.items) << binary;
    }
  }
}

// GDAL's reading of a file's entities: for each LINE, CIRCLE, ARC and
// ELLIPSE feature, its layer and subclasses, sorted. Inserts stay block
// references; dimensions GDAL draws from their blocks.
std::vector<std::string> Ogr(const std::string& linuxPath) {
  std::vector<std::string> out;
  // Error output is thrown away so that the warnings of ogrinfo can't be taken for attribute
  // lines. When the command can't be started the result is an empty list, which then differs from
  // the entities the library walked.
  const std::string cmd = "ogrinfo -ro -q --config DXF_INLINE_BLOCKS FALSE '" + linuxPath + "' entities 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  // Kept outside the loop because a feature's layer and subclasses come on separate lines: a
  // subclass line is paired with the last layer line read before it.
  std::string layer;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string l(buf);
    const size_t eq = l.find(" = ");
    if (eq == std::string::npos) continue;
    // The value begins three characters after the start of " = ". For "Layer (String) = WALL" that
    // leaves "WALL" and the newline, which the next loop removes.
    std::string v = l.substr(eq + 3);
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    if (l.find("Layer (String)") != std::string::npos) layer = v;
    // Matches the end of the subclass chain, not any part of it. "AcDbEntity:AcDbCircle:AcDbArc"
    // ends in AcDbArc alone, so an arc is listed once and not also as a circle. The length test
    // keeps the subtraction from wrapping on a shorter value.
    if (l.find("SubClasses (String)") != std::string::npos)
      for (const char* kind : {"AcDbLine", "AcDbCircle", "AcDbArc", "AcDbEllipse"})
        if (v.size() >= std::strlen(kind) && v.compare(v.size() - std::strlen(kind), std::string::npos, kind) == 0)
          out.push_back(layer + "|" + v);
  }
  pclose(p);
  // GDAL and the library may visit entities in different orders, so both lists are sorted before
  // they are compared. Duplicates stay, so the number of equal entities is compared as well.
  std::sort(out.begin(), out.end());
  return out;
}

// The same lines from the library's walk of the entities section, with
// those of each dimension's block.
void WalkOne(CR13Drawing& d, int32_t list, std::vector<std::string>* out, std::vector<std::string>* dimBlocks) {
  // Walks one list of the drawing, -1 being the entities section and 0 upwards a block. The
  // drawing itself holds the walk's position, as NextEntity takes no argument, so a second walk
  // must not start inside this loop. Names of dimension blocks are therefore only collected here,
  // and Walked follows them afterwards.
  CDB_ENTITY e;
  for (int32_t id = d.FirstEntity(short(list)); id >= 0; id = d.NextEntity()) {
    if (d.GetCurrentEntity(&e) < 0) continue;
    // Spells out the subclass chains as Ogr reads them from GDAL. Other types leave kind null and
    // add no line, matching the filter on GDAL's side.
    const char* kind = e.common.type == CDB_LINE      ? "AcDbEntity:AcDbLine"
                       : e.common.type == CDB_CIRCLE  ? "AcDbEntity:AcDbCircle"
                       : e.common.type == CDB_ARC     ? "AcDbEntity:AcDbCircle:AcDbArc"
                       : e.common.type == CDB_ELLIPSE ? "AcDbEntity:AcDbEllipse"
                                                      : nullptr;
    const char* layer = d.GetLayerNameAt(e.common.layer);
    // A layer that is missing or has an empty name is listed as "0", so the line still has a layer
    // to compare.
    if (kind) out->push_back(std::string(layer && layer[0] ? layer : "0") + "|" + kind);
    // The null test is what limits the depth: for the walk of a dimension's own block Walked
    // passes no list, so dimensions inside that block are not followed further.
    if (dimBlocks && e.common.type == CDB_DIMENSION) {
      CR13SymbolTable* blocks = d.GetTable(49);
      // The dimension holds its block as an index into the table. The index is checked against
      // both ends of the table, and one outside it adds no name.
      const char* name = blocks && e.dimension.block >= 0 && e.dimension.block < blocks->GetCount()
                             ? blocks->GetRecordName(e.dimension.block)
                             : nullptr;
      if (name) dimBlocks->push_back(name);
    }
    // Each copy that GetCurrentEntity filled is released before the next one overwrites e;
    // otherwise whatever the copy holds would be lost at every turn.
    KDW_FreeEntityCopy(&e);
  }
}

std::vector<std::string> Walked(CR13Drawing& d) {
  std::vector<std::string> out, dimBlocks;
  // This first walk must be finished before the blocks are visited, both because the position is
  // shared and because it gathers the names needed below.
  WalkOne(d, -1, &out, &dimBlocks);
  CDB_STARTBLOCK_ENTITY_type b;
  std::vector<std::string> names;
  for (short r = d.GetFirstBlock(&b); r == 0; r = d.GetNextBlock(&b)) {
    // A block without a name still takes a place in the list, since the index into names is later
    // used as the block's list number. Skipping it would shift the blocks after it.
    names.push_back(b.name ? b.name : "");
    // The three strings belong to the caller after each GetFirstBlock or GetNextBlock, so they are
    // freed here, once the name has been copied.
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
  }
  // A block is walked once for each dimension that names it: two dimensions sharing a block add
  // its lines twice, as GDAL draws them twice.
  for (const std::string& dim : dimBlocks)
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == dim) WalkOne(d, int32_t(i), &out, nullptr);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(R13DxfWrite, SamplesSavedAsTextListTheirEntitiesInGdal) {
  const std::string folder = SamplesFolder();
  R13_SAMPLES_OR_SKIP(folder);
  // Without ogrinfo the test is skipped on a developer's machine but fails where CI is set, so
  // that a missing package can't hide the check there.
  if (access("/usr/bin/ogrinfo", X_OK) != 0) {
    if (std::getenv("CI")) FAIL() << "no ogrinfo (gdal-bin)";
    GTEST_SKIP() << "no ogrinfo";
  }
  TempFolder t;
  // Sums the entities over the samples. Two empty lists compare equal, so without the total at the
  // end a reader and a walk that both found nothing would pass.
  size_t features = 0;
  for (const std::string& src : R13Samples(folder)) {
    SCOPED_TRACE(src);
    Opened in(src);
    ASSERT_TRUE(in.ok);
    ASSERT_EQ(in.d.SaveAsDXF(t.Windows("g.dxf").c_str(), 0), 0);
    // Walks the drawing in memory, while Ogr reads the file just written from it; a difference
    // therefore points to the writer or to the walk.
    const std::vector<std::string> ours = Walked(in.d);
    features += ours.size();
    EXPECT_EQ(Ogr(t.Linux("g.dxf")), ours);
  }
  EXPECT_GT(features, 100u);
}

// The pixels of a file as LibreCAD prints it (`librecad dxf2pdf -a`, fitted
// to the page), rendered by pdftoppm into `png`; false when it printed none.
bool LibreCadPage(const std::string& dxf, const std::string& png) {
  // Both paths come from the DXF's own: "/x/s.dxf" gives the folder "/x" and the print "/x/s.pdf".
  // The path must hold a slash and an extension, as those the tests pass do.
  const std::string dir = dxf.substr(0, dxf.rfind('/')), pdf = dxf.substr(0, dxf.rfind('.')) + ".pdf";
  // Removes the print of an earlier run under the same name. Otherwise a run in which LibreCAD
  // printed nothing would render the old page and seem to succeed.
  std::remove(pdf.c_str());
  // The offscreen platform lets LibreCAD run without a display, and the timeout ends a run that
  // hangs after 120 seconds. pdftoppm adds the extension itself, so it is given the png path less
  // its last four characters: "/x/s.png" becomes "/x/s".
  const std::string print = "cd '" + dir + "' && QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf -a '" + dxf +
                            "' >/dev/null 2>&1 && pdftoppm -r 40 -gray -singlefile '" + pdf + "' '" +
                            png.substr(0, png.size() - 4) + "' -png >/dev/null 2>&1";
  return std::system(print.c_str()) == 0 && access(png.c_str(), R_OK) == 0;
}

// How many pixels of two pages differ by more than a tenth of the scale.
long PagesDiffer(const std::string& a, const std::string& b) {
  // compare prints its count on the error stream, hence the redirection into the pipe. Its exit
  // status is not used, since it is nonzero for pages that merely differ.
  const std::string cmd = "compare -metric AE -fuzz 10% '" + a + "' '" + b + "' null: 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[256] = {0};
  const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  // Returns -1 when nothing was printed, so that the caller can tell a failed comparison from 0,
  // pages that agree.
  return got ? std::atol(buf) : -1;
}

// The pixels of a page that are not white.
long Ink(const std::string& png) {
  // The threshold turns each pixel pure black or white, so the mean is the white share of the
  // page. A page of 100 by 100 pixels with mean 0.97 has 10000 * 0.03 = 300 pixels of ink.
  const std::string cmd = "convert '" + png + "' -threshold 95% -format '%[fx:round(w*h*(1-mean))]' info: 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[256] = {0};
  const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  // As in PagesDiffer, -1 stands for no answer; a blank page gives 0.
  return got ? std::atol(buf) : -1;
}

TEST(R13DxfWrite, SamplesSavedPrintInLibreCadAsTheirSources) {
  const std::string folder = SamplesFolder();
  R13_SAMPLES_OR_SKIP(folder);
  // The three tools are looked up in one command, so the lack of any one of them skips the test,
  // or fails it where CI is set.
  if (std::system("command -v librecad >/dev/null && command -v pdftoppm >/dev/null && command -v compare "
                  ">/dev/null") != 0) {
    if (std::getenv("CI")) FAIL() << "librecad, pdftoppm or compare is missing (scripts/setup.sh installs them)";
    GTEST_SKIP() << "no librecad, pdftoppm or compare";
  }
  TempFolder t;
  // (LibreCAD prints ezdxf's drawings of the later kinds as a blank page:
  // those are judged by ezdxf alone.)
  int inked = 0;
  for (const std::string& src : R13Samples(folder)) {
    SCOPED_TRACE(src);
    Opened in(src);
    ASSERT_TRUE(in.ok);
    // LibreCAD prints text DXF only: the source copied, the save ASCII.
    const std::string bytes = Bytes(src);
    if (bytes.compare(0, 18, "AutoCAD Binary DXF") == 0) continue;
    // The stream is a temporary and closes at the end of this statement, so the copy is complete
    // on disk before LibreCAD opens it.
    std::ofstream(t.Linux("s.dxf"), std::ios::binary) << bytes;
    ASSERT_EQ(in.d.SaveAsDXF(t.Windows("w.dxf").c_str(), 0), 0);
    // The source and the save go through the same print and rendering, so what LibreCAD itself
    // does to a drawing shows on both pages and cancels out.
    ASSERT_TRUE(LibreCadPage(t.Linux("s.dxf"), t.Linux("s.png")));
    ASSERT_TRUE(LibreCadPage(t.Linux("w.dxf"), t.Linux("w.png")));
    const long ink = Ink(t.Linux("s.png")), differ = PagesDiffer(t.Linux("s.png"), t.Linux("w.png"));
    // Counts pages with more than 100 inked pixels. The check after the loop asks for two of them,
    // because blank pages would agree whatever the writer had done.
    if (ink > 100) ++inked;
    // Needed beside the upper bound: the -1 of a failed comparison would otherwise pass as less
    // than the limit.
    EXPECT_GE(differ, 0);
    // Allows differences of up to one fiftieth of the source's ink. In whole numbers, 5000 pixels
    // of ink allow 100 that differ, and fewer than 50 allow none.
    EXPECT_LE(differ, ink / 50) << ink << " pixels of ink";
  }
  // The pages compared are drawings, not blank sheets.
  EXPECT_GE(inked, 2);
}

// ---- Hand-made drawings ------------------------------------------------------------

using Group = std::pair<int, std::string>;
using Groups = std::vector<Group>;

// An ASCII DXF text of groups.
std::string Text(const Groups& groups) {
  // Each group becomes two lines, the code and then the value: {0, "LINE"} gives "0\nLINE\n".
  // Codes are not padded and lines end in "\n" alone, unlike the writer's output, which lets a
  // test tell copied input from rewritten groups.
  std::string out;
  for (const Group& g : groups) out += std::to_string(g.first) + "\n" + g.second + "\n";
  return out;
}

// A small R13 drawing: layers "0" and WALL (LAYER header 5 2, 70 2), line
// types BYBLOCK, BYLAYER, CONTINUOUS, a style, APPID ACAD, the space blocks, the given
// entities (handles up to 3F, no $HANDSEED), and an OBJECTS section.
std::string SmallDrawing(const Groups& entities) {
  // Built as a flat list of groups, into which the given entities go at the end of the ENTITIES
  // section. What it leaves out is deliberate for the tests: tables such as VPORT and DIMSTYLE are
  // absent, and the writer has to supply them.
  Groups g = {{0, "SECTION"},  {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1012"}, {9, "$DWGCODEPAGE"},
              {3, "ANSI_932"}, {0, "ENDSEC"}, {0, "SECTION"},  {2, "TABLES"}, {0, "TABLE"},
              {2, "LTYPE"},    {5, "5"},      {70, "3"}};
  // Each entry is a name and its handle, split at the colon: "BYBLOCK:14" writes {5, "14"} and {2,
  // "BYBLOCK"}.
  for (const char* lt : {"BYBLOCK:14", "BYLAYER:15", "CONTINUOUS:16"}) {
    const std::string s(lt);
    g.insert(g.end(), {{0, "LTYPE"},
                       {5, s.substr(s.find(':') + 1)},
                       {2, s.substr(0, s.find(':'))},
                       {70, "0"},
                       {3, ""},
                       {72, "65"},
                       {73, "0"},
                       {40, "0.0"}});
  }
  g.insert(g.end(), {{0, "ENDTAB"},
                     {0, "TABLE"},
                     {2, "LAYER"},
                     {5, "2"},
                     {70, "2"},
                     {0, "LAYER"},
                     {5, "10"},
                     {2, "0"},
                     {70, "0"},
                     {62, "7"},
                     {6, "CONTINUOUS"},
                     {0, "LAYER"},
                     {5, "20"},
                     {2, "WALL"},
                     {70, "0"},
                     {62, "3"},
                     {6, "CONTINUOUS"},
                     {0, "ENDTAB"},
                     {0, "TABLE"},
                     {2, "STYLE"},
                     {5, "3"},
                     {70, "1"},
                     {0, "STYLE"},
                     {5, "11"},
                     {2, "STANDARD"},
                     {70, "0"},
                     {40, "0.0"},
                     {41, "1.0"},
                     {50, "0.0"},
                     {71, "0"},
                     {42, "0.2"},
                     {3, "txt"},
                     {4, ""},
                     {0, "ENDTAB"},
                     {0, "ENDSEC"},
                     {0, "SECTION"},
                     {2, "BLOCKS"},
                     {0, "BLOCK"},
                     {5, "1E"},
                     {8, "0"},
                     {2, "*MODEL_SPACE"},
                     {70, "0"},
                     {10, "0"},
                     {20, "0"},
                     {30, "0"},
                     {3, "*MODEL_SPACE"},
                     {0, "ENDBLK"},
                     {5, "1F"},
                     {8, "0"},
                     {0, "BLOCK"},
                     {5, "1A"},
                     {67, "1"},
                     {8, "0"},
                     {2, "*PAPER_SPACE"},
                     {70, "0"},
                     {10, "0"},
                     {20, "0"},
                     {30, "0"},
                     {0, "ENDBLK"},
                     {5, "1B"},
                     {67, "1"},
                     {8, "0"},
                     {0, "ENDSEC"},
                     {0, "SECTION"},
                     {2, "ENTITIES"}});
  // The APPID table (ACAD, handle 12) at the end of TABLES.
  const Groups appid = {{0, "TABLE"}, {2, "APPID"}, {5, "9"},  {70, "1"},    {0, "APPID"},
                        {5, "12"},    {2, "ACAD"},  {70, "0"}, {0, "ENDTAB"}};
  // The group {2, "BLOCKS"} follows the ENDSEC of TABLES and its own {0, "SECTION"}, so two places
  // back is that ENDSEC. Inserting there puts the table inside TABLES, after the last ENDTAB.
  g.insert(std::find(g.begin(), g.end(), Group{2, "BLOCKS"}) - 2, appid.begin(), appid.end());
  // The list must end with the ENTITIES section's opening groups at this point; the closing ENDSEC
  // comes with the next insertion.
  g.insert(g.end(), entities.begin(), entities.end());
  g.insert(g.end(), {{0, "ENDSEC"},
                     {0, "SECTION"},
                     {2, "OBJECTS"},
                     {0, "DICTIONARY"},
                     {5, "C"},
                     {100, "AcDbDictionary"},
                     {0, "ENDSEC"},
                     {0, "EOF"}});
  return Text(g);
}

const Groups kTwoLines = {{0, "LINE"}, {5, "3E"}, {8, "WALL"}, {10, "1"},     {20, "2"},  {30, "5"},
                          {11, "3"},   {21, "4"}, {31, "5"},   {0, "CIRCLE"}, {5, "3F"},  {8, "0"},
                          {62, "1"},   {10, "1"}, {20, "2"},   {30, "3"},     {40, "0.5"}};

// The groups of an ASCII DXF file.
Groups Parse(const std::string& bytes) {
  // Turns the text back into code and value pairs, whether its lines end in "\n" or "\r\n". Values
  // keep their leading blanks, so a padded number is compared through atoi or atof, or trimmed
  // first.
  Groups out;
  std::vector<std::string> lines;
  for (std::string l : Lines(bytes)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  // Takes the lines two by two and leaves out an odd last one. One line too many or too few in the
  // file would shift each later pair, and the searches for sections would then fail.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const size_t a = lines[i].find_first_not_of(' ');
    std::string v = lines[i + 1];
    // The code may be padded on the left: "  5" is read as 5.
    out.push_back({std::atoi(lines[i].c_str() + (a == std::string::npos ? 0 : a)), v});
  }
  return out;
}

// The groups from the group 0 `name` that follows `after`, up to the next 0.
Groups EntityAfter(const Groups& all, const std::string& name, size_t from = 0) {
  // Returns the group 0 itself and what follows it up to the next group 0, or nothing when the
  // name isn't found. A POLYLINE's result thus holds none of its VERTEX groups, as each of those
  // opens with its own 0.
  Groups out;
  for (size_t i = from; i < all.size(); ++i) {
    if (all[i].first != 0 || all[i].second != name) continue;
    out.push_back(all[i]);
    for (size_t k = i + 1; k < all.size() && all[k].first != 0; ++k) out.push_back(all[k]);
    break;
  }
  return out;
}

// Gives npos when the group is absent. Adding one to npos wraps to 0, the first group of the file,
// so tests that build on a position assert it first where a miss would mislead.
size_t IndexOf(const Groups& all, const Group& g, size_t from = 0) {
  for (size_t i = from; i < all.size(); ++i)
    if (all[i] == g) return i;
  return std::string::npos;
}

// The values of code `code` among groups.
std::vector<std::string> ValuesOf(const Groups& groups, int code) {
  std::vector<std::string> out;
  for (const Group& g : groups)
    if (g.first == code) out.push_back(g.second);
  return out;
}

// Takes the first group with the code. The -999 for an absent code differs from every number the
// tests expect, so a check against 0 also proves that the group was written.
double Real(const Groups& groups, int code) {
  for (const Group& g : groups)
    if (g.first == code) return std::atof(g.second.c_str());
  return -999;
}

// The drawing opened through the C interface.
struct Handle {
  // Declared before h so that the folder exists when the constructor writes the input into it, and
  // is destroyed after the destructor's body has ended the operation.
  TempFolder t;
  short h = -1;
  // The text always goes to "in.dxf", whether it is ASCII or binary. A failed open leaves h
  // negative, which each test asserts against and the destructor takes as nothing to end.
  explicit Handle(const std::string& text) { h = CDBStartFileReading(t.Put("in.dxf", text).c_str(), nullptr); }
  ~Handle() {
    if (h >= 0) CDBEndOperation(h);
  }
  // The result code goes out through the pointer and the file's bytes come back. A second save
  // under the same name replaces the first, so callers check the code before they trust the bytes.
  std::string Save(const std::string& name, int binary, short* result) {
    *result = CDBSaveAsDXF(h, t.Windows(name).c_str(), binary);
    return Bytes(t.Linux(name));
  }
};

TEST(R13DxfWrite, FrameHoldsTheSectionsInOrderAndTheInputsEnd) {
  Handle in(SmallDrawing(kTwoLines));
  ASSERT_GE(in.h, 0);
  short r = -1;
  const std::string text = in.Save("a.dxf", 0, &r);
  ASSERT_EQ(r, 0);
  const Groups g = Parse(text);
  // HEADER: the 162 variables in file order.
  const size_t classes = IndexOf(g, {2, "CLASSES"});
  ASSERT_NE(classes, std::string::npos);
  const Groups header(g.begin(), g.begin() + std::ptrdiff_t(classes));
  // Within HEADER, code 9 stands only before a variable's name, so the values of that code are the
  // list of names. Cutting at CLASSES keeps later sections out of the count.
  const std::vector<std::string> names = ValuesOf(header, 9);
  ASSERT_EQ(names.size(), 162u);
  EXPECT_EQ(names.front(), "$ACADVER");
  EXPECT_EQ(names[21], "$CECOLOR");
  EXPECT_EQ(names.back(), "$SAVEIMAGES");
  // CLASSES empty; the nine tables in their order.
  EXPECT_EQ(g[classes + 1], (Group{0, "ENDSEC"}));
  std::vector<std::string> tables;
  // The group after {0, "TABLE"} is the table's name. The input has only LTYPE, LAYER, STYLE and
  // APPID, so the other five names show that the writer adds the tables it was not given.
  for (size_t i = 0; i + 1 < g.size(); ++i)
    if (g[i] == Group{0, "TABLE"}) tables.push_back(g[i + 1].second);
  EXPECT_EQ(tables, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE",
                                              "BLOCK_RECORD"}));
  // BLOCKS led by the two spaces; ENTITIES in list order.
  const size_t blocks = IndexOf(g, {2, "BLOCKS"});
  // Index 5 is the sixth group, so this also fixes that five groups, the opening one included,
  // stand before a block's name.
  EXPECT_EQ(EntityAfter(g, "BLOCK", blocks)[5], (Group{2, "*MODEL_SPACE"}));
  // The inner search finds the first BLOCK and the one added to it starts the outer search past
  // that, so this is the second block.
  const size_t second = IndexOf(g, {0, "BLOCK"}, IndexOf(g, {0, "BLOCK"}, blocks) + 1);
  EXPECT_EQ(ValuesOf(EntityAfter(g, "BLOCK", second), 2), std::vector<std::string>{"*PAPER_SPACE"});
  const size_t entities = IndexOf(g, {2, "ENTITIES"});
  ASSERT_NE(entities, std::string::npos);
  EXPECT_EQ(g[entities + 1], (Group{0, "LINE"}));
  EXPECT_EQ(ValuesOf(EntityAfter(g, "LINE", entities), 5), std::vector<std::string>{"3E"});
  // After ENTITIES' ENDSEC the input's bytes as they stand.
  const std::string input = Bytes(in.t.Linux("in.dxf"));
  // Matches the input's own bare "\n" line ends. The writer ends its lines in "\r\n", so finding
  // these exact bytes at the end of the save proves that the tail was copied and not written anew.
  const std::string tail = input.substr(input.find("0\nSECTION\n2\nOBJECTS"));
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // The 8 bytes before the tail are "ENDSEC" and its CR LF: the copy joins on directly, with no
  // group lost or repeated at the seam.
  EXPECT_EQ(text.substr(text.size() - tail.size() - 8, 8), "ENDSEC\r\n");
}

TEST(R13DxfWrite, BinaryFormHasTheSentinelWideCodesAndZeroEndedTexts) {
  Handle in(SmallDrawing(kTwoLines));
  ASSERT_GE(in.h, 0);
  short r = -1;
  const std::string bin = in.Save("b.dxf", 1, &r);
  ASSERT_EQ(r, 0);
  ASSERT_GT(bin.size(), 60u);
  // 18 characters, CR LF, the byte 1A and a zero make 22. The length must be given, because a
  // string built from the literal alone would stop at the first zero.
  EXPECT_EQ(bin.substr(0, 22), std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
  // Code 0 in two bytes, "SECTION" and its zero, code 2, "HEADER", code 9.
  EXPECT_EQ(bin.substr(22, 26), std::string("\0\0SECTION\0\2\0HEADER\0\x09\0$ACADVER\0", 30).substr(0, 26));
  // $ORTHOMODE's value: code 70 in two bytes, a 2-byte short; $LTSCALE's a
  // code 40 and 8 bytes.
  const size_t ortho = bin.find(std::string("$ORTHOMODE\0", 11));
  ASSERT_NE(ortho, std::string::npos);
  // Hex 46 is 70, low byte first, followed by the short 0. The search string holds the name's
  // closing zero and is 11 bytes long, so the value group starts at ortho + 11.
  EXPECT_EQ(bin.substr(ortho + 11, 4), std::string("\x46\0\0\0", 4));
  const size_t lt = bin.find(std::string("$LTSCALE\0", 9));
  ASSERT_NE(lt, std::string::npos);
  EXPECT_EQ(bin.substr(lt + 9, 2), std::string("\x28\0", 2));
  // From the 9 bytes of the name and its zero, 2 of code and 8 of value lead to offset 19. Finding
  // code 9 there proves that the value took exactly 8 bytes.
  EXPECT_EQ(bin.substr(lt + 19, 2), std::string("\x09\0", 2));  // the next variable's code after 8 bytes
  // The binary input of that save reads back with the same entities, and
  // the text tail was turned into binary groups.
  Handle again(bin);
  ASSERT_GE(again.h, 0);
  EXPECT_EQ(CDBEntityCount(again.h, -1), 3);  // the closing ENDBLK counted
  const std::string text = again.Save("c.dxf", 0, &r);
  ASSERT_EQ(r, 0);
  // The input's tail had unpadded codes and bare "\n" ends. After the trip through binary it comes
  // out with a padded code and CR LF, since a tail in the other form has to be converted group by
  // group.
  EXPECT_NE(text.find("DICTIONARY\r\n  5\r\nC\r\n"), std::string::npos);
}

TEST(R13DxfWrite, HeaderNamesAndFixedValues) {
  Handle in(SmallDrawing(kTwoLines));
  ASSERT_GE(in.h, 0);
  // Each case sets a variable to an index and names what the file must hold. Table positions count
  // from 0, so clayer 1 is WALL; -1 and -2 stand for names outside the table; an index past the
  // end, such as 9, gives an empty name and the save still succeeds.
  struct Case {
    const char* var;
    short value;
    const char* written;  // the value group after the name
  } cases[] = {{"celtype", -1, "BYLAYER"}, {"celtype", -2, "BYBLOCK"},  {"dimstyle", -1, "*UNNAMED"},
               {"cecolor", -1, "256"},     {"clayer", 1, "WALL"},       {"clayer", 9, ""},
               {"textstyle", 4, ""},       {"textstyle", 0, "STANDARD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.var);
    // Zeroed first, so that the parts of the value this case doesn't set hold nothing left over
    // from the case before.
    CDB_VAR_VALUE_type v{};
    v.shortval = c.value;
    ASSERT_EQ(CDBSetVariableValue(in.h, const_cast<char*>(c.var), &v), 0);
    short r = -1;
    const Groups g = Parse(in.Save("h.dxf", 0, &r));
    ASSERT_EQ(r, 0);
    std::string name = std::string("$") + c.var;
    // The interface takes "celtype" where the file has "$CELTYPE". The cast keeps toupper within
    // the range it is defined for.
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    const size_t at = IndexOf(g, {9, name});
    ASSERT_NE(at, std::string::npos);
    std::string got = g[at + 1].second;
    // Numbers are padded on the left, so the blanks go before the comparison: "   256" becomes
    // "256". An empty value has no such position and stays empty.
    got.erase(0, got.find_first_not_of(' '));
    EXPECT_EQ(got, c.written);
  }
  short r = -1;
  const Groups g = Parse(in.Save("h.dxf", 0, &r));
  EXPECT_EQ(g[IndexOf(g, {9, "$DWGCODEPAGE"}) + 1], (Group{3, "ANSI_932"}));
  // No multi-line style record: an empty name, not a failed save.
  EXPECT_EQ(g[IndexOf(g, {9, "$CMLSTYLE"}) + 1], (Group{2, ""}));
}

TEST(R13DxfWrite, EntityGroupsFollowTheirRules) {
  Handle in(SmallDrawing(kTwoLines));
  ASSERT_GE(in.h, 0);
  CDB_ENTITY e;
  // Fills the record with defaults first, so that only the fields set below stand out from them.
  // Each is chosen to make an optional group appear that the read CIRCLE must not have.
  CDBEntityDefault(in.h, &e, CDB_CIRCLE);
  e.common.layer = 1;
  e.common.ltype = -2;
  e.common.color = 0;
  e.common.ltscale = 0.5;
  e.common.paperspace = 1;
  e.common.thickness = -2;
  e.common.extrusion[2] = -1;
  // The elevation 3 and the centre's own z of 5 differ on purpose: code 30 must come out as 3,
  // which shows which of the two the writer uses for a circle.
  e.common.elevation = 3;
  e.circle.center[2] = 5;
  ASSERT_GE(CDBEntityAdd(in.h, -1, &e), 0);
  short r = -1;
  const Groups g = Parse(in.Save("e.dxf", 0, &r));
  ASSERT_EQ(r, 0);
  const size_t entities = IndexOf(g, {2, "ENTITIES"});
  // The read CIRCLE: centre z is its elevation; colour 1; no 6, 48, 67.
  const Groups read = EntityAfter(g, "CIRCLE", entities);
  // Together with the absent codes below, this fixes the rule for common groups: line type, line
  // type scale, space and extrusion are written only when they differ from their defaults.
  EXPECT_EQ(Real(read, 30), 3);
  EXPECT_EQ(ValuesOf(read, 62).size(), 1u);
  EXPECT_TRUE(ValuesOf(read, 6).empty() && ValuesOf(read, 48).empty() && ValuesOf(read, 67).empty());
  EXPECT_TRUE(ValuesOf(read, 210).empty());
  // The LINE keeps its z.
  const Groups line = EntityAfter(g, "LINE", entities);
  EXPECT_EQ(Real(line, 30), 5);
  EXPECT_EQ(Real(line, 31), 5);
  EXPECT_EQ(ValuesOf(line, 8), std::vector<std::string>{"WALL"});
  // The added one: BYBLOCK, 62 0, 48 then 67, the negative thickness and
  // the extrusion written.
  const Groups added = EntityAfter(g, "CIRCLE", IndexOf(g, read.front(), entities) + 1);
  // read.front() is {0, "CIRCLE"}, so this looks for the next CIRCLE after the one already read.
  // The assert guards the checks that follow against an entity that was not written.
  ASSERT_FALSE(added.empty());
  std::vector<int> codes;
  for (const Group& x : added) codes.push_back(x.first);
  // The whole sequence is compared, so a missing group, an extra one or a changed order each
  // fails. The first 100 is the common part's marker and the second the circle's.
  EXPECT_EQ(codes, (std::vector<int>{0, 5, 100, 8, 6, 62, 48, 67, 100, 39, 10, 20, 30, 40, 210, 220, 230}));
  EXPECT_EQ(ValuesOf(added, 6), std::vector<std::string>{"BYBLOCK"});
  EXPECT_EQ(Real(added, 39), -2);
  EXPECT_EQ(Real(added, 30), 3);  // the centre at the elevation
  EXPECT_EQ(Real(added, 230), -1);
}

// The entities of the ENTITIES section, each its groups.
std::vector<Groups> EntitiesOf(const Groups& g) {
  std::vector<Groups> out;
  // Starts after the section's name and ends at its ENDSEC. Each group 0 opens a new entry, so
  // VERTEX and SEQEND are entries of their own beside their POLYLINE.
  for (size_t i = IndexOf(g, {2, "ENTITIES"}) + 1; i < g.size() && g[i] != Group{0, "ENDSEC"}; ++i) {
    if (g[i].first == 0) out.emplace_back();
    if (!out.empty()) out.back().push_back(g[i]);
  }
  return out;
}

// Leaves out AcDbEntity, which the common part writes, so that the tests name only the markers of
// the entity's own kind.
std::vector<std::string> Markers(const Groups& e) {
  std::vector<std::string> out;
  for (const std::string& m : ValuesOf(e, 100))
    if (m != "AcDbEntity") out.push_back(m);
  return out;
}

TEST(R13DxfWrite, TextsDimensionsAndFacesWriteTheirKindsGroups) {
  const std::string longText(300, 'x');
  // The flag in code 70 picks the kind of dimension through its low bits: 32 and 160 (128 + 32)
  // have 0 there and are rotated, 33 has 1 and is aligned, 37 has 5 and is a three-point angle,
  // 102 (64 + 32 + 6) has 6 and is an ordinate. The mesh that follows has one position vertex and
  // one face.
  const Groups in = {
      {0, "TEXT"},   {5, "50"},   {8, "0"},         {10, "1"},  {20, "2"}, {30, "0"},        {40, "2.5"},
      {1, longText}, {11, "4"},   {21, "5"},        {31, "0"},  {73, "2"}, {0, "DIMENSION"}, {5, "51"},
      {8, "0"},      {70, "32"},  {50, "90"},       {13, "1"},  {23, "1"}, {33, "0"},        {0, "DIMENSION"},
      {5, "52"},     {8, "0"},    {70, "33"},       {13, "1"},  {23, "1"}, {33, "0"},        {0, "DIMENSION"},
      {5, "53"},     {8, "0"},    {70, "37"},       {13, "1"},  {23, "2"}, {33, "0"},        {15, "3"},
      {25, "4"},     {35, "0"},   {0, "DIMENSION"}, {5, "54"},  {8, "0"},  {70, "160"},      {13, "7"},
      {23, "8"},     {33, "0"},   {0, "DIMENSION"}, {5, "55"},  {8, "0"},  {70, "102"},      {0, "POLYLINE"},
      {5, "56"},     {8, "0"},    {66, "1"},        {10, "0"},  {20, "0"}, {30, "0"},        {70, "64"},
      {71, "3"},     {72, "1"},   {0, "VERTEX"},    {5, "57"},  {8, "0"},  {10, "1"},        {20, "2"},
      {30, "3"},     {70, "192"}, {0, "VERTEX"},    {5, "58"},  {8, "0"},  {10, "0"},        {20, "0"},
      {30, "0"},     {70, "128"}, {71, "1"},        {72, "-2"}, {73, "3"}, {0, "SEQEND"},    {5, "59"},
      {8, "0"}};
  Handle d(SmallDrawing(in));
  ASSERT_GE(d.h, 0);
  short r = -1;
  const std::vector<Groups> out = EntitiesOf(Parse(d.Save("k.dxf", 0, &r)));
  ASSERT_EQ(r, 0);
  // One TEXT, five dimensions, the POLYLINE, its two VERTEX entities and the SEQEND make ten. The
  // indices used below rest on this count.
  ASSERT_EQ(out.size(), 10u);
  // TEXT: justifications 0 and 2 write 11 and, after the second marker,
  // 73, no 72; its text whole.
  const Groups& text = out[0];
  EXPECT_EQ(Markers(text), (std::vector<std::string>{"AcDbText", "AcDbText"}));
  EXPECT_EQ(ValuesOf(text, 1), std::vector<std::string>{longText});
  EXPECT_TRUE(ValuesOf(text, 72).empty());
  EXPECT_EQ(Real(text, 11), 4);
  EXPECT_EQ(text[text.size() - 2], (Group{100, "AcDbText"}));
  // Real takes a list of groups, so the last group is wrapped in a list of one; this proves that
  // 73 stands after the second marker and not before it.
  EXPECT_EQ(Real(Groups(text.end() - 1, text.end()), 73), 2);
  // DIMENSION: subclasses by kind, flag values kept apart.
  struct Case {
    size_t at;
    std::vector<std::string> markers;
    int point;  // a point group the subclass writes (0: none checked)
  } cases[] = {
      {1, {"AcDbDimension", "AcDbAlignedDimension", "AcDbRotatedDimension"}, 13},
      {2, {"AcDbDimension", "AcDbAlignedDimension"}, 13},
      {3, {"AcDbDimension", "AcDb3PointAngularDimension"}, 15},
      {4, {"AcDbDimension", "AcDbAlignedDimension", "AcDbRotatedDimension"}, 13},
      {5, {"AcDbDimension", "AcDbOrdinateDimension"}, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Markers(out[c.at]), c.markers) << c.at;
    // Exactly one group of the code is expected, which catches a point that is written twice by
    // two subclasses as well as one left out.
    EXPECT_EQ(ValuesOf(out[c.at], c.point).size(), 1u) << c.at;
  }
  EXPECT_EQ(Real(out[1], 50), 90);
  EXPECT_EQ(Real(out[4], 13), 7);
  // The input gives no code 10 for this dimension. An absent group would read as -999, so 0 proves
  // that the point is there.
  EXPECT_EQ(Real(out[5], 10), 0);  // an ordinate's zero point still written
  // A polyface: the markers follow the flags; a face's negative index stays.
  EXPECT_EQ(Markers(out[6]), std::vector<std::string>{"AcDbPolyFaceMesh"});
  // The flags tell the two apart: 192 is 128 + 64, a position in the mesh, while 128 alone is a
  // face that lists vertex numbers.
  EXPECT_EQ(Markers(out[7]), (std::vector<std::string>{"AcDbVertex", "AcDbPolyFaceMeshVertex"}));
  EXPECT_EQ(Markers(out[8]), (std::vector<std::string>{"AcDbVertex", "AcDbFaceRecord"}));
  EXPECT_EQ(Real(out[8], 72), -2);
  EXPECT_EQ(Real(out[8], 73), 3);
  EXPECT_EQ(out[9].front(), (Group{0, "SEQEND"}));
}

// The codes an entity writes after its last subclass marker.
std::vector<int> CodesAfterMarker(const Groups& e) {
  // Clears the list at every marker, so what remains is what follows the last one. Common groups
  // such as layer and colour come earlier and can't disturb the comparison.
  std::vector<int> out;
  for (const Group& g : e) {
    if (g.first == 100)
      out.clear();
    else
      out.push_back(g.first);
  }
  return out;
}

TEST(R13DxfWrite, FilledAreasCurvesFramesAndViewportsWriteTheirGroups) {
  // Each pair of like entities differs in the one thing that decides a group: TRACE and SOLID in
  // kind, the splines in the rational bit (8 against 12 = 8 + 4), the tolerances in their
  // direction.
  const Groups in = {
      {0, "TRACE"},  {5, "60"},   {8, "0"},         {39, "2"},   {10, "0"},    {20, "0"},    {30, "5"},
      {11, "4"},     {21, "0"},   {31, "5"},        {12, "0"},   {22, "1"},    {32, "5"},    {13, "4"},
      {23, "1"},     {33, "5"},   {210, "0"},       {220, "0"},  {230, "-1"},  {0, "SOLID"}, {5, "61"},
      {8, "0"},      {39, "1"},   {10, "0"},        {20, "0"},   {30, "2"},    {11, "1"},    {21, "0"},
      {31, "2"},     {12, "0"},   {22, "1"},        {32, "2"},   {13, "1"},    {23, "1"},    {33, "2"},
      {0, "SPLINE"}, {5, "62"},   {8, "0"},         {70, "8"},   {71, "3"},    {72, "8"},    {73, "4"},
      {74, "0"},     {40, "0"},   {40, "0"},        {40, "0"},   {40, "0"},    {40, "1"},    {40, "1"},
      {40, "1"},     {40, "1"},   {10, "0"},        {20, "0"},   {30, "0"},    {10, "1"},    {20, "2"},
      {30, "0"},     {10, "3"},   {20, "2"},        {30, "0"},   {10, "4"},    {20, "0"},    {30, "0"},
      {0, "SPLINE"}, {5, "63"},   {8, "0"},         {70, "12"},  {71, "1"},    {72, "4"},    {73, "2"},
      {74, "0"},     {40, "0"},   {40, "0"},        {40, "1"},   {40, "1"},    {10, "0"},    {20, "0"},
      {30, "0"},     {41, "0.5"}, {10, "1"},        {20, "1"},   {30, "0"},    {41, "2"},    {0, "TOLERANCE"},
      {5, "64"},     {8, "0"},    {10, "3"},        {20, "4"},   {30, "0"},    {1, "x"},     {11, "1"},
      {21, "0"},     {31, "0"},   {0, "TOLERANCE"}, {5, "65"},   {8, "0"},     {10, "3"},    {20, "4"},
      {30, "0"},     {11, "0"},   {21, "1"},        {31, "0"},   {0, "XLINE"}, {5, "66"},    {8, "0"},
      {10, "1"},     {20, "2"},   {30, "0"},        {11, "0.6"}, {21, "0.8"},  {31, "0"},    {0, "VIEWPORT"},
      {5, "67"},     {8, "0"},    {67, "1"},        {10, "5"},   {20, "4"},    {30, "0"},    {40, "10"},
      {41, "8"},     {68, "1"},   {69, "2"}};
  Handle d(SmallDrawing(in));
  ASSERT_GE(d.h, 0);
  short r = -1;
  const std::vector<Groups> out = EntitiesOf(Parse(d.Save("c.dxf", 0, &r)));
  ASSERT_EQ(r, 0);
  // TRACE, SOLID, two SPLINE, two TOLERANCE, XLINE and VIEWPORT: eight entities, addressed by
  // position from here on.
  ASSERT_EQ(out.size(), 8u);
  const std::vector<int> corners = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33};
  // Takes the list by value, so corners stays as it is for the next use, and returns it with codes
  // put before and after.
  auto with = [](std::vector<int> a, std::initializer_list<int> before, std::initializer_list<int> after) {
    a.insert(a.begin(), before);
    a.insert(a.end(), after);
    return a;
  };
  // TRACE: thickness first, the corners at the plane's height, its normal.
  EXPECT_EQ(CodesAfterMarker(out[0]), with(corners, {39}, {210, 220, 230}));
  // The corner's z of 5 has to survive as the height of the plane, though the normal points the
  // other way.
  EXPECT_EQ(Real(out[0], 33), 5);
  EXPECT_EQ(Real(out[0], 230), -1);
  // SOLID: the same marker, thickness after the corners.
  EXPECT_EQ(Markers(out[1]), std::vector<std::string>{"AcDbTrace"});
  EXPECT_EQ(CodesAfterMarker(out[1]), with(corners, {}, {39}));
  // SPLINE: knots, then control points; weights only of a rational one.
  std::vector<int> spline = {70, 71, 72, 73, 74, 42, 43, 44, 12, 22, 32, 13, 23, 33};
  // Adds code 40 eight times, once for each knot: the first number is the count and the second the
  // code. The tolerances and tangents listed above it are written although the input has none of
  // them.
  spline.insert(spline.end(), 8, 40);
  for (int i = 0; i < 4; ++i) spline.insert(spline.end(), {10, 20, 30});
  EXPECT_EQ(CodesAfterMarker(out[2]), spline);
  // Compared as text, so the form of a real is fixed as well: the input's "2" comes out as "2.0".
  EXPECT_EQ(ValuesOf(out[3], 41), (std::vector<std::string>{"0.5", "2.0"}));
  // TOLERANCE: no direction when it is the x axis.
  EXPECT_EQ(CodesAfterMarker(out[4]), (std::vector<int>{3, 10, 20, 30, 1}));
  EXPECT_EQ(CodesAfterMarker(out[5]), (std::vector<int>{3, 10, 20, 30, 1, 11, 21, 31}));
  EXPECT_EQ(Real(out[5], 21), 1);
  // XLINE: exactly its two points; VIEWPORT: status before the centre.
  EXPECT_EQ(out[6].front(), (Group{0, "XLINE"}));
  EXPECT_EQ(CodesAfterMarker(out[6]), (std::vector<int>{10, 20, 30, 11, 21, 31}));
  EXPECT_EQ(Markers(out[7]), std::vector<std::string>{"AcDbViewPort"});
  // The input has 68 after the size, so this order comes from the writer and not from the file
  // that was read.
  EXPECT_EQ(CodesAfterMarker(out[7]), (std::vector<int>{68, 10, 20, 30, 40, 41, 69}));
  EXPECT_EQ(Real(out[7], 69), 2);
}

TEST(R13DxfWrite, AddsTakeNewHandlesAndKeepTheOrderRule) {
  Handle in(SmallDrawing(kTwoLines));
  ASSERT_GE(in.h, 0);
  CDB_ENTITY e;
  CDBEntityDefault(in.h, &e, CDB_LINE);
  // Ids follow the section's two entities.
  EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), CDBPackEntityId(-1, 2));
  EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), CDBPackEntityId(-1, 3));
  // Refusals: a VERTEX with no POLYLINE, a VIEWPORT, a layer the table
  // has not; none of them advances the seed.
  struct Refusal {
    short type;
    short layer;
    short error;
  } refusals[] = {{CDB_VERTEX, 0, -425}, {24, 0, -426}, {CDB_LINE, 5, -427}};
  // Every refusal returns the same -123, and the reason is told apart only by CDBGetErrorNumber.
  // That none takes a handle shows further down, where the handles run on from 41 to 42 without a
  // gap.
  for (const Refusal& f : refusals) {
    CDBEntityDefault(in.h, &e, f.type);
    e.common.layer = f.layer;
    EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), -123) << f.type;
    EXPECT_EQ(CDBGetErrorNumber(in.h), f.error) << f.type;
  }
  // A POLYLINE opens a run its VERTEX entities join and a SEQEND closes;
  // a VERTEX after the SEQEND is refused, a LINE goes in.
  CDBEntityDefault(in.h, &e, CDB_POLYLINE);
  // Marks the POLYLINE as the head of a run. It is written as code 66 with 1, which is checked
  // once the drawing is saved.
  e.polyline.vertices_follow = 1;
  EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), CDBPackEntityId(-1, 4));
  for (int k = 0; k < 2; ++k) {
    CDBEntityDefault(in.h, &e, CDB_VERTEX);
    // Places the vertices at x 0 and x 10 and gives only the first a bulge, so the check for code
    // 42 at the end also shows that their order was kept.
    e.vertex.point[0] = 10.0 * k;
    e.vertex.bulge = k ? 0 : -0.5;
    EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), CDBPackEntityId(-1, 5 + k));
  }
  CDBEntityDefault(in.h, &e, CDB_SEQEND);
  EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), CDBPackEntityId(-1, 7));
  CDBEntityDefault(in.h, &e, CDB_VERTEX);
  // The SEQEND has closed the run, so this gets the same error as a VERTEX that never had a
  // POLYLINE.
  EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), -123);
  EXPECT_EQ(CDBGetErrorNumber(in.h), -425);
  CDBEntityDefault(in.h, &e, CDB_LINE);
  EXPECT_EQ(CDBEntityAdd(in.h, -1, &e), CDBPackEntityId(-1, 8));
  // New handles lie above the file's (3F, without $HANDSEED), one a add;
  // the run is written in the order it was added.
  short r = -1;
  const Groups g = Parse(in.Save("s.dxf", 0, &r));
  ASSERT_EQ(r, 0);
  std::vector<std::string> handles, kinds;
  // Collects handles and kinds in one pass over the section. Two read entities and seven adds give
  // nine of each, with the handles running from 3E to 46.
  for (size_t i = IndexOf(g, {2, "ENTITIES"}) + 1; i < g.size() && g[i] != Group{0, "ENDSEC"}; ++i) {
    if (g[i].first == 5) handles.push_back(g[i].second);
    if (g[i].first == 0) kinds.push_back(g[i].second);
  }
  EXPECT_EQ(handles, (std::vector<std::string>{"3E", "3F", "40", "41", "42", "43", "44", "45", "46"}));
  EXPECT_EQ(kinds, (std::vector<std::string>{"LINE", "CIRCLE", "LINE", "LINE", "POLYLINE", "VERTEX", "VERTEX", "SEQEND",
                                             "LINE"}));
  const Groups first = EntityAfter(g, "VERTEX", IndexOf(g, {2, "ENTITIES"}));
  EXPECT_EQ(Real(first, 42), -0.5);
  EXPECT_EQ(Real(EntityAfter(g, "POLYLINE", IndexOf(g, {2, "ENTITIES"})), 66), 1);
  // The seed the file carries lies above every handle in it (the save gave
  // the tables the input left without one theirs), and none is written twice.
  std::vector<unsigned long> all;
  // Starts at CLASSES because the header's $HANDSEED is also a code 5 and is no object's handle.
  // Code 105 is where DIMSTYLE records keep theirs. Empty values are passed over, as stoul throws
  // on them.
  for (size_t i = IndexOf(g, {2, "CLASSES"}); i < g.size(); ++i)
    if ((g[i].first == 5 || g[i].first == 105) && !g[i].second.empty())
      all.push_back(std::stoul(g[i].second, nullptr, 16));
  std::sort(all.begin(), all.end());
  // Works only on the sorted list, where equal handles stand side by side; the sort also makes
  // back() the highest handle.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(std::stoul(g[IndexOf(g, {9, "$HANDSEED"}) + 1].second, nullptr, 16), all.back() + 1);
}

// The DWG links an added run gets: the entity after a closed run follows
// its owner, the SEQEND and the first VERTEX name no neighbour.
TEST(R13DxfWrite, AddedRunLinksTheNextEntityToItsOwner) {
  TempFolder t;
  t.Put("in.dxf", SmallDrawing(kTwoLines));
  Opened in(t.Linux("in.dxf"));
  ASSERT_TRUE(in.ok);
  CR13Drawing& d = in.d;
  CDB_ENTITY e;
  // Adds a complete run and then a LINE, the entity whose link is in question. The order matters,
  // since a VERTEX or SEQEND is accepted only while a run is open.
  for (short type : {CDB_POLYLINE, CDB_VERTEX, CDB_VERTEX, CDB_SEQEND, CDB_LINE}) {
    d.EntityDefault(&e, type);
    if (type == CDB_POLYLINE) e.polyline.vertices_follow = 1;
    ASSERT_GE(d.EntityAdd(-1, &e), 0) << type;
  }
  CR13EntityList* list = d.GetEntitiesList();
  std::vector<CR13Entity*> added;
  // The list also holds its closing ENDBLK, which is left out here so that the positions in added
  // are those of the drawn entities: two read and five new.
  for (int i = 0; i < list->GetCount(); ++i)
    if (CR13Entity* x = list->GetAt(i); x->Record().common.type != CDB_ENDBLK) added.push_back(x);
  ASSERT_EQ(added.size(), 7u);
  std::vector<short> kinds;
  for (CR13Entity* x : added) kinds.push_back(x->Record().common.type);
  EXPECT_EQ(kinds,
            (std::vector<short>{CDB_LINE, CDB_CIRCLE, CDB_POLYLINE, CDB_VERTEX, CDB_VERTEX, CDB_SEQEND, CDB_LINE}));
  // New entities go in before the ENDBLK; it has to stay last to close the list.
  EXPECT_EQ(list->GetAt(list->GetCount() - 1)->Record().common.type, CDB_ENDBLK);
  auto handle = [](const CR13Entity* x) { return uint32_t(std::stoul(x->GetHandle(), nullptr, 16)); };
  const CR13Entity *polyline = added[2], *vertex = added[3], *seqend = added[5], *line = added[6];
  // The reference is resolved with the line's own handle. The target must be the POLYLINE,
  // although the SEQEND is the entity that stands right before the line in the list.
  EXPECT_EQ(KDW_RefTarget(line->m_dwg.previous, handle(line)), handle(polyline));
  // Code 4 with the value 0 is how a link without a target is held, so both fields are checked.
  for (const KDW_HandleRef& r : {seqend->m_dwg.previous, seqend->m_dwg.next, vertex->m_dwg.previous}) {
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.value, 0u);
  }
}

TEST(R13DxfWrite, ModifyKeepsTheHandleAndRefusesABadLayer) {
  Handle in(SmallDrawing(kTwoLines));
  ASSERT_GE(in.h, 0);
  const int32_t id = CDBPackEntityId(-1, 0);
  CDB_ENTITY e;
  ASSERT_GE(CDBGetEntity(in.h, id, &e), 0);
  e.line.start[0] = 9;
  e.common.layer = 0;
  // CDBEntityModify is given this copy, while e stays as CDBGetEntity filled it and is the one
  // released below.
  CDB_ENTITY copy = e;
  EXPECT_EQ(CDBEntityModify(in.h, id, &copy), 0);
  copy.common.layer = 7;
  // Changed along with the bad layer, so that the saved file can show whether a refused change was
  // partly applied: code 10 must still be 9 and not 11.
  copy.line.start[0] = 11;
  EXPECT_EQ(CDBEntityModify(in.h, id, &copy), -123);
  EXPECT_EQ(CDBGetErrorNumber(in.h), -427);
  // List 5 does not exist. The copy's layer is bad too, so the error -411 shows that the entity is
  // looked up before its layer is checked.
  EXPECT_EQ(CDBEntityModify(in.h, CDBPackEntityId(5, 0), &copy), -123);
  EXPECT_EQ(CDBGetErrorNumber(in.h), -411);
  KDW_FreeEntityCopy(&e);
  short r = -1;
  const Groups g = Parse(in.Save("m.dxf", 0, &r));
  ASSERT_EQ(r, 0);
  const Groups line = EntityAfter(g, "LINE", IndexOf(g, {2, "ENTITIES"}));
  EXPECT_EQ(ValuesOf(line, 5), std::vector<std::string>{"3E"});
  EXPECT_EQ(ValuesOf(line, 8), std::vector<std::string>{"0"});
  EXPECT_EQ(Real(line, 10), 9);
}

TEST(R13DxfWrite, BlocksAndLayersAddedReachEzdxf) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Handle in(SmallDrawing(kTwoLines));
  ASSERT_GE(in.h, 0);
  CDB_STARTBLOCK_ENTITY_type b;
  CDBBlockDefault(in.h, &b);
  b.name = const_cast<char*>("DOOR");
  b.base_point[0] = 2;
  const short block = CDBBlockAdd(in.h, &b);
  ASSERT_GE(block, 0);
  // The same record again: a name already in use is refused with -5, and so is the name of an
  // anonymous block, "*U1", tried next.
  EXPECT_EQ(CDBBlockAdd(in.h, &b), -5);
  b.name = const_cast<char*>("*U1");
  EXPECT_EQ(CDBBlockAdd(in.h, &b), -5);
  CDB_ENTITY e;
  CDBEntityDefault(in.h, &e, CDB_ARC);
  e.arc.radius = 2;
  e.arc.end_angle = 90;
  // The first entity of the new block gets position 0, so the block's number can be used as a list
  // at once, before any save.
  EXPECT_EQ(CDBEntityAdd(in.h, block, &e), CDBPackEntityId(block, 0));
  // The entity itself is acceptable; only the list number 9 is wrong, which has an error of its
  // own.
  EXPECT_EQ(CDBEntityAdd(in.h, 9, &e), -123);
  EXPECT_EQ(CDBGetErrorNumber(in.h), -415);
  for (const char* name : {"DOORS", "GLASS"}) {
    CDB_LAYER_TBL_type l;
    CDBLayerTableDefault(&l);
    l.name = const_cast<char*>(name);
    ASSERT_GE(CDBLayerTableAdd(in.h, &l), 0);
  }
  for (int binary = 0; binary < 2; ++binary) {
    short r = -1;
    const std::string bytes = in.Save(binary ? "n.dxf" : "a.dxf", binary, &r);
    ASSERT_EQ(r, 0);
    const Listing l = Ezdxf(in.t.Linux(binary ? "n.dxf" : "a.dxf"));
    EXPECT_EQ(l.audit, std::vector<std::string>{"AUDIT 0"});
    for (const char* item :
         {"B|DOOR", "E|DOOR|ARC|1", "L|DOORS", "L|GLASS", "E|*MODEL_SPACE|LINE|1", "E|*MODEL_SPACE|CIRCLE|1"})
      EXPECT_NE(std::find(l.items.begin(), l.items.end(), item), l.items.end()) << item << binary;
    // Only the ASCII save can be split into lines by Parse; the binary one is judged by ezdxf
    // alone.
    if (!binary) {
      // The LAYER header keeps its handle, its count raised by the adds.
      const Groups g = Parse(bytes);
      const size_t layer = IndexOf(g, {2, "LAYER"});
      ASSERT_NE(layer, std::string::npos);
      EXPECT_EQ(g[layer + 1], (Group{5, "2"}));
      EXPECT_EQ(g[layer + 3].first, 70);
      // The input's header said 2, for "0" and WALL. DOORS and GLASS raise it to 4.
      EXPECT_EQ(std::atoi(g[layer + 3].second.c_str()), 4);
    }
  }
}

// ezdxf names the space blocks "*Model_Space" and "*Paper_Space": a block
// added to its drawing is found under the number BlockAdd gave, for the
// entities added to it and for an INSERT of it.
TEST(R13DxfWrite, BlockAddedToAnEzdxfDrawingTakesItsEntitiesAndInserts) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  TempFolder t;
  int rc = -1;
  const std::string made = r12test::RunScript("exchange/r13/tests/check_r13.py",
                                              "make_curves " + t.Linux("c.dxf") + " " + t.Linux("cb.dxf"), &rc);
  ASSERT_EQ(rc, 0) << made;
  // Opened directly and not through Handle, because the script has already put the file on disk.
  // The operation must therefore be ended by hand further down.
  const short h = CDBStartFileReading(t.Windows("c.dxf").c_str(), nullptr);
  ASSERT_GE(h, 0);
  CDB_STARTBLOCK_ENTITY_type b;
  CDBBlockDefault(h, &b);
  b.name = const_cast<char*>("DOOR");
  const short block = CDBBlockAdd(h, &b);
  ASSERT_GE(block, 0);
  b.name = const_cast<char*>("door");  // a name once, in any case
  EXPECT_EQ(CDBBlockAdd(h, &b), -5);
  CDB_ENTITY e;
  CDBEntityDefault(h, &e, CDB_LINE);
  e.line.end[0] = 7;
  // The new block must be found under the number just returned. A table and a list of blocks that
  // count differently would put this line into another block.
  EXPECT_EQ(CDBEntityAdd(h, block, &e), CDBPackEntityId(block, 0)) << CDBGetErrorNumber(h);
  CDBEntityDefault(h, &e, CDB_INSERT);
  // An INSERT names its block by that same number; the script below reads it back as the name
  // DOOR.
  e.insert.block = block;
  e.insert.point[0] = 3;
  EXPECT_GE(CDBEntityAdd(h, -1, &e), 0) << CDBGetErrorNumber(h);
  ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("s.dxf").c_str(), 0), 0);
  CDBEndOperation(h);
  // Prints the block's entities, the inserts of the model space and the number of audit errors on
  // one line. The end point 7 and the insertion point 3 show that each entity kept its own data.
  t.Put("seen.py",
        "import sys, ezdxf\n"
        "d = ezdxf.readfile(sys.argv[1])\n"
        "print([(x.dxftype(), x.dxf.end[0]) for x in d.blocks.get('DOOR')],\n"
        "      [(x.dxf.name, x.dxf.insert[0]) for x in d.modelspace().query('INSERT')], len(d.audit().errors))\n");
  std::string seen;
  if (std::FILE* p =
          popen(("/usr/bin/python3 " + t.Linux("seen.py") + " " + t.Linux("s.dxf") + " 2>&1").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) seen += buf;
    pclose(p);
  }
  EXPECT_EQ(seen, "[('LINE', 7.0)] [('DOOR', 3.0)] 0\n");
}

TEST(R13DxfWrite, EllipseKeepsItsExtendedDataInBothForms) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // A full ellipse, its end parameter being two pi, with three groups of extended data at the end:
  // the application's name, a text and a short.
  const Groups ellipse = {{0, "ELLIPSE"}, {5, "3E"},      {8, "WALL"}, {10, "1"},
                          {20, "2"},      {30, "0"},      {11, "4"},   {21, "0"},
                          {31, "0"},      {40, "0.5"},    {41, "0"},   {42, "6.283185307179586"},
                          {1001, "ACAD"}, {1000, "KEEP"}, {1070, "7"}};
  Handle in(SmallDrawing(ellipse));
  ASSERT_GE(in.h, 0);
  for (int binary = 0; binary < 2; ++binary) {
    short r = -1;
    // Only the result is used; the bytes returned are dropped, as the script reads the file
    // itself. Both forms go to the same name, one after the other.
    in.Save("x.dxf", binary, &r);
    ASSERT_EQ(r, 0);
    int rc = -1;
    const std::string out =
        r12test::RunScript("exchange/r13/tests/check_write.py", "xdata " + in.t.Linux("x.dxf") + " ELLIPSE ACAD", &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "1000 KEEP\n1070 7\n") << binary;
  }
}

// An entity whose output fails.
class Failing : public CR13Entity {
 public:
  explicit Failing(CR13Drawing* d) : CR13Entity(d) { m_record.common.type = CDB_POINT; }
  // Returns 0, the writer's sign of failure. That stops a save in the middle, after the output has
  // already been started.
  int WriteDxf() override { return 0; }
};

TEST(R13DxfWrite, AFailedSaveLeavesTheOldFileWhole) {
  TempFolder t;
  t.Put("in.dxf", SmallDrawing(kTwoLines));
  Opened in(t.Linux("in.dxf"));
  ASSERT_TRUE(in.ok);
  const std::string target = t.Put("old.dxf", "old contents");
  // The folder "none" does not exist, so this save fails before anything can be written.
  EXPECT_EQ(in.d.SaveAsDXF((t.Windows("none") + "\\x.dxf").c_str(), 0), -123);
  CDB_STARTBLOCK_ENTITY_type b;
  in.d.BlockDefault(&b);
  b.name = const_cast<char*>("B");
  const short block = in.d.BlockAdd(&b);
  ASSERT_GE(block, 0);
  CR13EntityList* list = in.d.GetBlockList()->GetAt(block)->GetEntityList();
  // Put into a block, so the failure comes in the BLOCKS section, when the header and tables have
  // already been written. A writer that worked directly on the target would have destroyed it by
  // then.
  list->Add(new Failing(&in.d));
  EXPECT_EQ(in.d.SaveAsDXF(target.c_str(), 1), -123);
  EXPECT_EQ(Bytes(t.Linux("old.dxf")), "old contents");
  // Only in.dxf and old.dxf may remain: the failed saves must also leave no partial or temporary
  // file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.Linux("")), {}), 2);
}

// A drawing as the DWG reader leaves one: tables with their control
// objects, the kept dictionaries, multi-line styles; written to path.
TEST(R13DxfWrite, DrawingReadFromDwgWritesObjectsAndControlCounts) {
  TempFolder t;
  CR13Drawing d(nullptr, 0);
  d.SetDwg(1);
  // The seed lies above the handles handed out below, the highest of which is 1D, so a handle the
  // writer has to make up can't meet one of them.
  d.GetHeader()->SetHandSeed("90");
  CR13SymbolTable* layers = d.GetTable(51);
  layers->m_control.handle = "2";
  layers->m_control.entryCount = 3;
  const char* names[] = {"0", "WALL", "GONE"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new CR13LayerRecord(&d);
    r->SetName(names[i]);
    r->SetHandle(std::to_string(10 + i).c_str());
    r->Layer().color = short(i + 1);
    // The third layer is deleted but still counted by the control object. That makes the two
    // numbers differ, 3 entries against 2 live records, and shows which of them goes into code 70.
    if (i == 2) r->MarkDeleted();
    layers->AddTail(r);
  }
  for (int32_t h : {0xC, 0xD, 0xE}) d.GetKeptObjects()->Add({h, 0});
  for (const char* n : {"STANDARD", "TWIN"}) {
    auto* m = new CR13MlineStyleRecord(&d);
    m->SetName(n);
    m->SetHandle(n[0] == 'S' ? "1C" : "1D");
    m->Kind().m_mline.elements.resize(2);
    // An index of -1 names no record of the table; it has to come out as BYLAYER, which is checked
    // in the second style below.
    m->Kind().m_mline.elements[0].ltypeIndex = -1;
    m->Kind().m_mline.elements[1].ltypeIndex = -1;
    d.GetTable(73)->AddTail(m);
  }
  // A kind the writer has no groups for: left out and counted.
  auto* solid = new CR13Entity(&d);
  solid->Record().common.type = 38;
  d.GetEntitiesList()->Add(solid);
  // Each list ends with an ENDBLK. This one is built by hand, so it has to be added last.
  d.GetEntitiesList()->Add(new CR13EntEndblk(&d));
  static_cast<CBaseDrawing&>(d).SetBinaryDxf(0);
  // Returns 1 for success, where SaveAsDXF returns 0. The entity the writer can't express does not
  // make the save fail; it shows only in the count checked next.
  ASSERT_EQ(d.WriteDxfFile(t.Linux("w.dxf").c_str()), 1);
  EXPECT_EQ(d.GetDxfLeftOut().at(38), 1);
  const Groups g = Parse(Bytes(t.Linux("w.dxf")));
  // LAYER: 70 the control object's 3, two live records.
  const size_t layer = IndexOf(g, {2, "LAYER"});
  ASSERT_NE(layer, std::string::npos);
  EXPECT_EQ(g[layer + 1], (Group{5, "2"}));
  EXPECT_EQ(std::atoi(g[layer + 3].second.c_str()), 3);
  std::vector<std::string> written;
  for (size_t i = layer; g[i] != Group{0, "ENDTAB"}; ++i)
    if (g[i] == Group{0, "LAYER"}) written.push_back(g[i + 4].second);
  EXPECT_EQ(written, (std::vector<std::string>{"0", "WALL"}));
  // OBJECTS: the three dictionaries with the kept handles, the styles'
  // entries right after the last one's header, each style owned by it.
  const size_t objects = IndexOf(g, {2, "OBJECTS"});
  ASSERT_NE(objects, std::string::npos);
  // Dictionary C is the root: it lists D and E, and both name it as their owner through code 330.
  // E lists the styles 1C and 1D, and each style names E in turn.
  const Groups want = {{0, "DICTIONARY"},
                       {5, "C"},
                       {100, "AcDbDictionary"},
                       {3, "ACAD_GROUP"},
                       {350, "D"},
                       {3, "ACAD_MLINESTYLE"},
                       {350, "E"},
                       {0, "DICTIONARY"},
                       {5, "D"},
                       {102, "{ACAD_REACTORS"},
                       {330, "C"},
                       {102, "}"},
                       {100, "AcDbDictionary"},
                       {0, "DICTIONARY"},
                       {5, "E"},
                       {102, "{ACAD_REACTORS"},
                       {330, "C"},
                       {102, "}"},
                       {100, "AcDbDictionary"},
                       {3, "STANDARD"},
                       {350, "1C"},
                       {3, "TWIN"},
                       {350, "1D"},
                       {0, "MLINESTYLE"},
                       {5, "1C"},
                       {102, "{ACAD_REACTORS"},
                       {330, "E"}};
  // Checked first, because the ranges taken below would otherwise run past the end of a shorter
  // file.
  ASSERT_GT(g.size(), objects + 1 + want.size());
  EXPECT_EQ(Groups(g.begin() + std::ptrdiff_t(objects + 1), g.begin() + std::ptrdiff_t(objects + 1 + want.size())),
            want);
  // The search starts one past the first MLINESTYLE, so this is the second style, the one written
  // after the groups listed above.
  const Groups twin = EntityAfter(g, "MLINESTYLE", IndexOf(g, {0, "MLINESTYLE"}, objects) + 1);
  EXPECT_EQ(ValuesOf(twin, 2), std::vector<std::string>{"TWIN"});
  EXPECT_EQ(ValuesOf(twin, 6), (std::vector<std::string>{"BYLAYER", "BYLAYER"}));
  // This drawing was not read from a DXF file, so there is no tail to copy, and the writer has to
  // close the section and the file itself.
  EXPECT_EQ(Groups(g.end() - 2, g.end()), (Groups{{0, "ENDSEC"}, {0, "EOF"}}));
  if (r12test::HavePython()) {
    const Listing l = Ezdxf(t.Linux("w.dxf"));
    EXPECT_NE(std::find(l.items.begin(), l.items.end(), "L|WALL"), l.items.end());
  }
}
}  // namespace
