// The DXF reader: pairs and line ends, the HEADER, the tables, LINE and
// POINT with their layers, styles and colours, blocks, inserts and
// dimensions, placement and bulges.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/bulge.h"
#include "plugins/convix/dxf/codepage.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/progress.h"
#include "plugins/convix/tests/convixfixture.h"
#include "plugins/convix/tests/dxfbuild.h"

#undef GetObject  // the platform names GDI's call so; the project's is meant here

namespace convixtest {
namespace {

class Reader : public ConvixTest {
 protected:
  std::vector<Element> Els(LONG p) { return Elements(p); }
  // The one line element of a prim.
  Element OnlyLine(LONG p) {
    std::vector<Element> e = Elements(p);
    EXPECT_EQ(e.size(), 1u);
    return e.empty() ? Element{} : e[0];
  }
  // Writes the text to a file of the test's folder and opens it for reading.
  FILE* Open(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    shelltest::WriteText(path, text);
    std::string why;
    FILE* f = DXF_OpenFile(Win(path).c_str(), why);
    EXPECT_NE(f, nullptr) << why;
    return f;
  }
};

TEST_F(Reader, LineEndsOfEveryKindReadAlike) {
  const std::string crlf = Entities(Cat({Line("A", 0, 0, 10, 0), Line("A", 0, 5, 10, 5)}));
  std::string lf = crlf, cr = crlf, mixed;
  for (std::string* s : {&lf, &cr}) {
    std::string out;
    for (size_t i = 0; i < crlf.size(); ++i) {
      if (crlf[i] == '\r' && crlf[i + 1] == '\n') {
        out += s == &lf ? "\n" : "\r";
        ++i;
      } else {
        out += crlf[i];
      }
    }
    *s = out;
  }
  // Mixed: every other line end of another kind.
  int n = 0;
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r') {
      mixed += (n++ % 3 == 0) ? "\n" : (n % 3 == 1) ? "\r" : "\r\n";
      ++i;
    } else {
      mixed += crlf[i];
    }
  }
  for (const std::string* text : std::vector<const std::string*>{&crlf, &lf, &cr, &mixed}) {
    std::vector<LONG> made = Import(*text);
    ASSERT_EQ(made.size(), 2u);
    Element e = OnlyLine(made[1]);
    EXPECT_EQ(e.kind, PRIMDATA_LINE);
    EXPECT_DOUBLE_EQ(e.v[1], 5);
    EXPECT_DOUBLE_EQ(e.v[2], 10);
  }
}

TEST_F(Reader, ValuesAreTakenAsTheyStandAndTheLastPairNeedsItsLineEnd) {
  // "  LINE" is no entity; a code line "  0" is code 0.
  L body = Cat({{"  0", "  LINE", "8", "A", "10", "0", "20", "0", "11", "5", "21", "0"}, Line("A", 0, 1, 5, 1)});
  EXPECT_EQ(Import(Entities(body)).size(), 1u);
  // The last pair without its line end is not read: a LINE whose end y
  // comes last is drawn with y 0.
  std::string text =
      Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "A", "10", "0", "20", "0", "11", "5", "21", "0", "21"}) +
      "7";
  std::vector<LONG> made = Import(text);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_DOUBLE_EQ(OnlyLine(made[0]).v[3], 0.0);
}

TEST_F(Reader, PairsOfEveryWidthReadExactlyUpToTheFilesLastByte) {
  // Code lines narrow and wide, blank- and tab-led, signed and odd; values
  // about the word sizes the reader takes at a time; each row with its own
  // line end, and the file ending right after the last one.
  struct Row {
    const char* code;
    int expected;
    std::string value;
    const char* end;
  };
  const std::vector<Row> rows = {
      {"0", 0, "SECTION", "\n"},
      {"  0", 0, "", "\r"},
      {"\t 10", 10, "1234567", "\r\n"},
      {"     100", 100, "12345678", "\n"},
      {"1001", 1001, "123456789abcdef", "\r"},
      {"  999", 999, "0123456789abcdef", "\r\n"},
      {"+5", 5, "0123456789abcdefg", "\n"},
      {"1 2", 1, std::string(40, 'w'), "\r"},
      {"\t 7", 7, std::string(255, 'v'), "\r\n"},
      {" 7 ", 7, std::string(33, 'u'), "\n"},
      {"1\t2", 1, "", "\n"},
      {"   62", 62, "壁", "\n"},
      // Right-aligned codes with values ending on either side of the
      // sixteen bytes from the code line on.
      {" 10", 10, "0123456789", "\r\n"},
      {" 20", 20, "0123456789a", "\r\n"},
      {" 11", 11, "0123456789a", "\n"},
      {" 21", 21, "0123456789ab", "\n"},
      {"  1", 1, "0123456789abcdef0123", "\r"},
      {"  8", 8, "L1", "\n"},
  };
  std::string pairs;
  for (const Row& r : rows) pairs += std::string(r.code) + r.end + r.value + r.end;
  // Comments first bring the file to sizes about a page's: a file is mapped
  // when its last page has room for the reader's padding, else read.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (size_t size : {size_t(0), page, 2 * page - 8, 2 * page - 16, 3 * page + 1}) {
    std::vector<std::string> comments;
    std::string text;
    for (size_t need = size > pairs.size() ? size - pairs.size() : 0; need > 0;) {
      const size_t n = need > 110 ? 100 : need - 5;  // a comment takes "999", two line ends and its text
      comments.push_back(std::string(n, 'c'));
      text += "999\n" + comments.back() + "\n";
      need -= n + 5;
    }
    text += pairs;
    if (size) {
      ASSERT_EQ(text.size(), size);
    }
    FILE* f = Open("pairs.dxf", text);
    ASSERT_NE(f, nullptr);
    int code = -7;
    char value[kDxfValueSize];
    for (const std::string& comment : comments) {
      ASSERT_EQ(DXF_ReadGroup(f, 1, &code, value), 0) << size;
      EXPECT_EQ(code, 999);
      EXPECT_EQ(std::string(value), comment) << size;
    }
    for (const Row& r : rows) {
      code = -7;
      ASSERT_EQ(DXF_ReadGroup(f, 1, &code, value), 0) << r.code << " " << size;
      EXPECT_EQ(code, r.expected) << r.code << " " << size;
      EXPECT_EQ(std::string(value), r.value) << r.code << " " << size;
    }
    EXPECT_EQ(CVX_FileBytesLeft(f), 0);
    EXPECT_EQ(DXF_ReadGroup(f, 1, &code, value), -99);
    DXF_CloseFile(f);
  }
}

// The coordinates of lines and vertices are read as numbers where they lie
// in the file when their pairs come the short way: each form reads as its
// value alone does (the line end and the pairs after it are no part of it),
// where the long way takes it too, and with CR LF line ends.
TEST_F(Reader, CoordinatesReadInPlaceAsTheirValuesAlone) {
  const char* const forms[] = {"0",
                               "-0.5",
                               "12.0",
                               "7.",
                               ".5",
                               "-.5",
                               "12abc",
                               "1E5",
                               "2.5E-3",
                               "-7.25e",
                               "  12.25",
                               "+3",
                               "",
                               "-",
                               "1e309",
                               "0x10",
                               "123456789012345",
                               "0.1234567890123456",
                               "6.123233995736766e-17"};
  const auto bits = [](double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
  };
  for (const std::string end : {"\n", "\r\n"})
    for (const char* v : forms) {
      SCOPED_TRACE(std::string("\"") + v + (end.size() > 1 ? "\", CR LF" : "\""));
      const uint64_t want = bits(DXF_Double(v));
      const auto pairs = [&](std::initializer_list<const char*> codes) {
        std::string text;
        for (const char* code : codes) text += code + end + v + end;
        return text + "  0" + end + "EOF" + end;
      };
      FILE* f = Open("inplace.dxf", pairs({" 10", " 20", " 11", " 21"}));
      ASSERT_NE(f, nullptr);
      DXF_LineRec line;
      DXF_ParseLine(f, line);
      for (double p : line.p) EXPECT_EQ(bits(p), want);
      DXF_CloseFile(f);
      f = Open("inplace.dxf", pairs({" 10", " 20", " 42"}));
      ASSERT_NE(f, nullptr);
      DXF_Vertex vertex{};
      ASSERT_EQ(DXF_ReadVertex(f, &vertex, 0), 0);
      for (double p : {vertex.X, vertex.Y, vertex.Bulge}) EXPECT_EQ(bits(p), want);
      DXF_CloseFile(f);
    }
}

TEST_F(Reader, PairsReadAlikeWhereverTheFileFirstHoldsACr) {
  // The bytes are looked through for CR ahead of the read, a piece at a
  // time; pairs before, about and after the first CR, and across the
  // pieces, read as their lines stand. Pairs of varied widths, LF alone up
  // to the first CR (at `from`), then each line end of the kind the row
  // gives for the code lines or the values, by turns (a code line ending
  // in LF before a value ending in CR LF or CR is the case to catch).
  struct Case {
    size_t from;      // the first pair whose lines end otherwise
    const char* end;  // their line end
  };
  const size_t pairs = 30000;  // about 400 KB, several pieces
  const std::vector<Case> cases = {{pairs, "\n"}, {0, "\r\n"},    {1, "\r"},        {4000, "\r\n"},
                                   {8191, "\r"},  {8192, "\r\n"}, {pairs - 1, "\r"}};
  for (const Case& c : cases) {
    std::string text;
    std::vector<std::pair<int, std::string>> expected;
    for (size_t i = 0; i < pairs; ++i) {
      const int code = static_cast<int>(i % 7 == 0 ? 8 : i % 3 == 0 ? 330 : 10 + i % 3);
      std::string value = std::to_string(i * 7919 % 100003) + (i % 5 == 0 ? ".25" : "");
      if (i % 11 == 0) value += std::string(i % 23, 'x');
      const bool lf = i < c.from;
      char line[8];
      std::snprintf(line, sizeof line, "%3d", code);
      text += std::string(line) + (lf || i % 2 ? "\n" : c.end) + value + (lf || i % 2 == 0 ? "\n" : c.end);
      expected.emplace_back(code, value);
    }
    FILE* f = Open("firstcr.dxf", text);
    ASSERT_NE(f, nullptr);
    int code = -7;
    char value[kDxfValueSize];
    size_t read = 0;
    for (; read < pairs && DXF_ReadGroup(f, 1, &code, value) == 0; ++read) {
      if (code != expected[read].first || value != expected[read].second) {
        ADD_FAILURE() << "from " << c.from << ": pair " << read << " read as " << code << " \"" << value << "\"";
        break;
      }
    }
    EXPECT_EQ(read, pairs) << "from " << c.from;
    EXPECT_EQ(DXF_ReadGroup(f, 1, &code, value), -99) << "from " << c.from;
    // Read again from a position noted midway: the same pairs.
    ASSERT_EQ(DXF_Seek(f, 0), 0);
    for (size_t i = 0; i < pairs / 2; ++i) ASSERT_EQ(DXF_ReadGroup(f, 1, &code, value), 0);
    const long middle = DXF_Tell(f);
    for (size_t i = pairs / 2; i < pairs; ++i) ASSERT_EQ(DXF_ReadGroup(f, 1, &code, value), 0);
    ASSERT_EQ(DXF_Seek(f, middle), 0);
    ASSERT_EQ(DXF_ReadGroup(f, 1, &code, value), 0);
    EXPECT_EQ(code, expected[pairs / 2].first);
    EXPECT_EQ(std::string(value), expected[pairs / 2].second);
    DXF_CloseFile(f);
  }
}

TEST_F(Reader, AFileShortenedWhileItIsReadEndsTheRead) {
  // Another program cuts the file while it is read: the pairs it lost are
  // not read, and the read ends as at a file's end.
  std::string text;
  while (text.size() < 200000) text += "  0\nLINE\n  8\nA\n 10\n1.5\n 20\n2.5\n";
  text += "999\nend\n";
  const std::string path = dir_ + "/shortened.dxf";
  shelltest::WriteText(path, text);
  std::string why;
  FILE* f = DXF_OpenFile(Win(path).c_str(), why);
  ASSERT_NE(f, nullptr) << why;
  int code = 0;
  char value[kDxfValueSize];
  for (int i = 0; i < 8; ++i) ASSERT_EQ(DXF_ReadGroup(f, 1, &code, value), 0);
  ASSERT_EQ(truncate(path.c_str(), 5000), 0);
  int pairs = 8, result = 0;
  while ((result = DXF_ReadGroup(f, 1, &code, value)) == 0) ++pairs;
  EXPECT_EQ(result, -99);
  EXPECT_EQ(pairs, 5000 / 31 * 4 + 1);  // the 31-byte records that fit, and the next one's first pair

  DXF_CloseFile(f);
  // A file read afterwards is read whole.
  shelltest::WriteText(path, text);
  f = DXF_OpenFile(Win(path).c_str(), why);
  ASSERT_NE(f, nullptr) << why;
  pairs = 0;
  while (DXF_ReadGroup(f, 1, &code, value) == 0) ++pairs;
  EXPECT_EQ(code, 999);
  EXPECT_EQ(std::string(value), "end");
  DXF_CloseFile(f);
}

TEST_F(Reader, LongLinesAreReadWholeAndValuesCutOnACharacter) {
  // A 600-byte layer name of double-byte characters, and a 300-byte comment
  // value: the reader stays in step, the name is cut to 39 bytes whole.
  std::string name;
  while (name.size() < 600) name += "壁";
  L body = Cat({{"0", "LINE", "999", std::string(300, 'x')},
                {"8", name, "10", "0", "20", "0", "11", "1", "21", "0"},
                Line("B", 0, 2, 3, 2)});
  std::vector<LONG> made = Import(Entities(body));
  ASSERT_EQ(made.size(), 2u);
  std::string layer = LayerOf(made[0]);
  EXPECT_EQ(layer.size(), 38u);
  EXPECT_EQ(layer.substr(0, 2), "壁");
  EXPECT_EQ(LayerOf(made[1]), "B");
}

// Binary DXF is read as the text form of its groups: one-byte codes (R12)
// and two-byte ones (R13 on), reals (to their last bit), integers and texts; a file whose
// groups run past its end keeps what came before.
TEST_F(Reader, BinaryDxfIsReadAsTextDxfIs) {
  const auto real = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    const auto code = [&](int c) {
      return wide ? std::string{static_cast<char>(c & 255), static_cast<char>(c >> 8)} : std::string(1, char(c));
    };
    const auto text = [&](int c, const std::string& v) { return code(c) + v + std::string(1, '\0'); };
    const std::string bin = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + text(0, "SECTION") + text(2, "ENTITIES") +
                            text(0, "LINE") + text(8, "A") + code(62) + std::string("\x03\0", 2) + code(10) +
                            real(0.1) + code(20) + real(2) + code(11) + real(4) + code(21) + real(-3) +
                            text(0, "ENDSEC") + text(0, "EOF");
    std::vector<LONG> made = Import(bin, wide ? "wide.dxf" : "bin.dxf");
    EXPECT_EQ(result_, 0);
    ASSERT_EQ(made.size(), 1u);
    const std::vector<Element> e = Elements(made[0]);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(std::vector<double>(e[0].v, e[0].v + 4), (std::vector<double>{0.1, 2, 4, -3}));
    EXPECT_EQ(LayerOf(made[0]), "A");
    // Cut inside its last real: the line without its last pair, no more.
    made = Import(bin.substr(0, bin.size() - (wide ? 23 : 21)), "cut.dxf");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(Elements(made[0])[0].v[2], 4, 1e-9);
  }
  EXPECT_TRUE(ImportFile(Win(dir_ + "/missing.dxf")).empty());
  EXPECT_EQ(result_, -1);
  EXPECT_NE(std::string(DXF_ReadError()).find("missing.dxf"), std::string::npos);
}

// A file that ends before its EOF group is read as far as it goes, and
// the reader tells so; one that reaches its EOF does not.
TEST_F(Reader, AFileCutBeforeItsEofIsReadAsFarAsItGoesAndSaysSo) {
  const L layers = Tables({{"A", "CONTINUOUS", 1}});
  const L two = Cat({Line("A", 0, 0, 10, 0), Line("A", 0, 0, 0, 10)});
  const std::string whole = File({layers, Section("ENTITIES", two)});
  // Cut after the second LINE's layer, inside its start point.
  const std::string cutRecord = whole.substr(0, whole.rfind("0\r\nLINE") + 20);
  struct Case {
    const char* what;
    std::string text;
    size_t lines;
    bool early;
  } cases[] = {
      {"whole", whole, 2, false},
      {"sections whole, no EOF", Dxf(Cat({layers, Section("ENTITIES", two)})), 2, true},
      {"cut after a record", Dxf(Cat({layers, {"0", "SECTION", "2", "ENTITIES"}, Line("A", 0, 0, 10, 0)})), 1, true},
      {"cut inside the second record", cutRecord, 1, true},
      {"cut inside the tables", whole.substr(0, whole.find("ENDTAB")), 0, true},
      // OBJECTS is the last section: it ends at the EOF group.
      {"objects up to EOF", Dxf(Cat({layers, Section("ENTITIES", two), {"0", "SECTION", "2", "OBJECTS", "0", "EOF"}})),
       2, false},
      {"objects cut", Dxf(Cat({layers, Section("ENTITIES", two), {"0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY"}})),
       2, true},
      {"a section after EOF, cut", whole + Dxf({"0", "SECTION", "2", "ENTITIES"}), 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Import(c.text).size(), c.lines);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(DXF_EndedEarly(), c.early);
  }
}

TEST_F(Reader, HeaderSetsTheLineTypeScaleAndTheLimitsMoveNothing) {
  struct Case {
    const char* name;
    L header;
    double ox, oy, scale;
  } cases[] = {
      {"limits", {"9", "$LIMMIN", "10", "10", "20", "10", "9", "$LIMMAX", "10", "430", "20", "307"}, 5, 6, 1},
      {"max first", {"9", "$LIMMAX", "10", "430", "20", "307", "9", "$LIMMIN", "10", "10", "20", "10"}, 5, 6, 1},
      {"negative scale", {"9", "$LTSCALE", "40", "-2"}, 5, 6, 1},
      {"zero scale", {"9", "$LTSCALE", "40", "0"}, 5, 6, 0},
      {"wrong code dropped", {"9", "$LTSCALE", "41", "3", "9", "$LTSCALE", "40", "4"}, 5, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DXF_ConvertState.DrawingOffsetX = 5, DXF_ConvertState.DrawingOffsetY = 6;
    DXF_ConvertState.SourcePath = Win(dir_ + "/h.dxf");
    shelltest::WriteText(dir_ + "/h.dxf", File({Section("HEADER", c.header)}));
    DXF_BeginImport();
    DXF_ReadFile();
    EXPECT_DOUBLE_EQ(DXF_ConvertState.DrawingOffsetX, c.ox);
    EXPECT_DOUBLE_EQ(DXF_ConvertState.DrawingOffsetY, c.oy);
    EXPECT_DOUBLE_EQ(DXF_GetLineTypeScale(), c.scale);
    DXF_EndImport();
  }
  // A drawing keeps its coordinates whatever its limits, as other readers
  // give them.
  L header = {"9", "$LIMMIN", "10", "10", "20", "10", "9", "$LIMMAX", "10", "430", "20", "307"};
  std::vector<LONG> made =
      Import(File({Section("HEADER", header), Section("ENTITIES", Line("A", 210, 148.5, 220, 150))}));
  ASSERT_EQ(made.size(), 1u);
  Element e = OnlyLine(made[0]);
  EXPECT_NEAR(e.v[0], 210, 1e-9);
  EXPECT_NEAR(e.v[1], 148.5, 1e-9);
  EXPECT_NEAR(e.v[2], 220, 1e-9);
  EXPECT_NEAR(e.v[3], 150, 1e-9);
}

TEST_F(Reader, LineTypesBecomeLineStylesOrReuseAnEqualOne) {
  L dashed = {"0",  "LTYPE", "2", "DASHED", "70",   "0",  "3",   "- -", "72",
              "65", "73",    "2", "40",     "0.75", "49", "0.5", "49",  "-0.25"};
  L header = {"9", "$LTSCALE", "40", "2"};
  const short maxBefore = CLI_GetLStyleMaxId();
  Import(File(
      {Section("HEADER", header), Tables({{"W", "DASHED", 3}}, dashed), Section("ENTITIES", Line("W", 0, 0, 10, 0))}));
  CAD_LStyleStruct s{}, key{};
  std::strcpy(key.Name, "DASHED");
  const short id = CLI_ScanLStyle(&key, &s);
  ASSERT_GT(id, maxBefore);
  EXPECT_EQ(s.LineType, 2);
  EXPECT_DOUBLE_EQ(double(s.Pitch[0]), 1.0);
  EXPECT_DOUBLE_EQ(double(s.Pitch[1]), 0.5);
  // The line on layer W (line type DASHED) takes the style.
  std::vector<LONG> made = LivePrims();
  EXPECT_EQ(Style(made.back()), id);
  // The same definition again reuses the style.
  const int count = CLI_CountLStyle();
  Import(File({Section("HEADER", header), Tables({{"W", "DASHED", 3}}, dashed)}), "again.dxf");
  EXPECT_EQ(CLI_CountLStyle(), count);
  // A line type first met unmapped, then defined by a later table: the
  // lines before take style 2, those after the table's style.
  made = Import(File({Section("HEADER", header), Tables({{"W", "CONTINUOUS", 3}}),
                      Section("ENTITIES", Line("W", 0, 0, 10, 0, {"6", "DASHED"})), Tables({}, dashed),
                      Section("ENTITIES", Line("W", 0, 0, 10, 0, {"6", "DASHED"}))}),
                "later.dxf");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(Style(made[0]), 2);
  EXPECT_EQ(Style(made[1]), id);
}

TEST_F(Reader, LayersAreMadeSharedAndOnDemandWithTheirWarning) {
  // Layers A and B both renamed to "X" share one project layer.
  DXF_LayerDef* defs = DXF_PreReadLayers(nullptr);
  EXPECT_EQ(defs, nullptr);
  shelltest::WriteText(dir_ + "/l.dxf", File({Tables({{"A", "CONTINUOUS", 1}, {"B", "CONTINUOUS", 2}})}));
  defs = DXF_PreReadLayers(Win(dir_ + "/l.dxf").c_str());
  ASSERT_NE(defs, nullptr);
  ASSERT_NE(defs->next, nullptr);
  EXPECT_STREQ(defs->next->Name, "B");
  EXPECT_EQ(defs->next->Color, 2);
  std::strcpy(defs->NewName, "X");
  std::strcpy(defs->next->NewName, "X");
  DXF_BeginImport();
  DXF_CreateLayers(defs, plan_);
  ASSERT_NE(DXF_FindConvertedLayer("A"), nullptr);
  EXPECT_EQ(DXF_FindConvertedLayer("A")->LayerIndex, DXF_FindConvertedLayer("B")->LayerIndex);
  EXPECT_EQ(Layers(), std::vector<std::string>{"X"});
  DXF_EndImport();
  DXF_ReleaseLayerDefs(defs);

  // A layer the LAYER table lacks is made with colour 1, and warned of.
  std::vector<LONG> made =
      Import(File({Tables({{"A", "CONTINUOUS", 3}}), Section("ENTITIES", Line("NEW", 0, 0, 1, 1))}));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(LayerOf(made[0]), "NEW");
  EXPECT_TRUE(Same(ColourOf(made[0]), Rgb{255, 0, 0}));
  EXPECT_EQ(Style(made[0]), 2);
  char text[512];
  DXF_GetDefinitionWarnings(text);
  // The new layer's line type "BYLAYER" is in no map: both warnings.
  EXPECT_STREQ(text,
               "ＤＸＦファイル内のレイヤー定義が誤っています.\n(定義されているレイヤー名で変換します。)\n"
               "ＤＸＦファイル内の線種定義が誤っています.\n(Tekumaの細線に変換します。)\n");
}

// Layers and line types are found by name through an index that grows with
// the table and remembers the last answer: every name finds its first
// record past many growths, and a record added after a miss is found.
TEST_F(Reader, NamesFindTheirFirstRecordAsTheTablesGrow) {
  DXF_ReleaseConvertedLayers();
  auto layer = [](const std::string& name, int index) {
    DXF_ConvertedLayer* r = DXF_NewConvertedLayer();
    std::snprintf(r->Name, sizeof r->Name, "%s", name.c_str());
    r->LayerIndex = index;
    DXF_AppendConvertedLayer(r);
  };
  constexpr int kNames = 700;
  for (int i = 0; i < kNames; ++i) layer("L" + std::to_string(i), i);
  layer("L7", kNames);  // a second record of a name answers for nothing
  layer(std::string(39, 'n'), kNames + 1);
  for (int i = 0; i < kNames; ++i) {
    const DXF_ConvertedLayer* r = DXF_FindConvertedLayer(("L" + std::to_string(i)).c_str());
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(r->LayerIndex, i);
  }
  for (const char* missing : {"L700", "", "l1", "L", "L01"})
    EXPECT_EQ(DXF_FindConvertedLayer(missing), nullptr) << missing;
  ASSERT_NE(DXF_FindConvertedLayer(std::string(39, 'n').c_str()), nullptr);
  EXPECT_EQ(DXF_FindConvertedLayer(std::string(39, 'n').c_str())->LayerIndex, kNames + 1);
  EXPECT_EQ(DXF_FindConvertedLayer(std::string(38, 'n').c_str()), nullptr);
  // Found from a record's field, whatever its bytes after the name: names
  // about the word sizes the field is read in.
  for (size_t length :
       {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(15), size_t(16), size_t(17), size_t(39)}) {
    const std::string name = std::string(length, 'w');
    layer(name, 2000 + static_cast<int>(length));
    for (char after : {'\0', 'w', 'x'}) {
      char field[40];
      std::memset(field, after, sizeof field);
      std::memcpy(field, name.c_str(), length + 1);
      const DXF_ConvertedLayer* r = DXF_FindConvertedLayerField(field);
      ASSERT_NE(r, nullptr) << length << after;
      EXPECT_EQ(r->LayerIndex, 2000 + static_cast<int>(length)) << length << after;
      EXPECT_EQ(r, DXF_FindConvertedLayer(name.c_str())) << length;
    }
  }
  char field[40];
  std::memset(field, 'w', sizeof field);
  std::memcpy(field, "L7\0L8", 6);
  ASSERT_NE(DXF_FindConvertedLayerField(field), nullptr);
  EXPECT_EQ(DXF_FindConvertedLayerField(field)->LayerIndex, 7);
  std::memcpy(field, "L70", 4);
  EXPECT_EQ(DXF_FindConvertedLayerField(field)->LayerIndex, 70);
  std::memcpy(field, "l7", 3);
  EXPECT_EQ(DXF_FindConvertedLayerField(field), nullptr);
  DXF_ReleaseConvertedLayers();
  EXPECT_EQ(DXF_FindConvertedLayer("L1"), nullptr);

  DXF_ReleaseLineTypeMap();
  EXPECT_EQ(DXF_FindLineTypeMap("DOT"), nullptr);
  EXPECT_EQ(DXF_FindLineTypeMap("DOT"), nullptr);
  DXF_LineTypeMap* dot = DXF_NewLineTypeMap();
  std::strcpy(dot->Name, "DOT");
  dot->Id = 9;
  DXF_AppendLineTypeMap(dot);
  ASSERT_NE(DXF_FindLineTypeMap("DOT"), nullptr);
  EXPECT_EQ(DXF_FindLineTypeMap("DOT")->Id, 9);
  DXF_ReleaseLineTypeMap();
  EXPECT_EQ(DXF_FindLineTypeMap("DOT"), nullptr);
}

TEST_F(Reader, RecordHeadsOfHandlesOwnersAndSubclassesArePassedAsRead) {
  // The handle, owner and subclass pairs that lead a record are passed over
  // in place: whatever their widths and order, whatever follows them (the
  // record's end among it), the records read as their pairs stand, and the
  // progress window hears of every byte once. LF files, where the pairs go
  // the short way, and CR LF alike; records enough that the read runs
  // between progress counts.
  const std::string eleven(11, 'h'), twelve(12, 'h');
  struct Case {
    const char* name;
    L head;  // after "0 LINE", before the layer and points
  } cases[] = {
      {"as ezdxf writes it", {"  5", "1A", "330", "1F", "100", "AcDbEntity"}},
      {"a value ending on the sixteenth byte", {"  5", eleven, "330", eleven, "100", "AcDbEntity"}},
      {"a value past the sixteen bytes", {"  5", twelve, "330", "1F", "100", "AcDbEntity"}},
      {"empty values", {"  5", "", "330", "", "100", ""}},
      {"reactors between",
       {"  5", "2B", "102", "{ACAD_REACTORS", "330", "9", "102", "}", "330", "1F", "100", "AcDbEntity"}},
      {"codes of other widths", {"5", "2C", "  330", "1F", " 100", "AcDbEntity", "  5", "2D"}},
      {"no head", {}},
  };
  for (const char* end : {"\n", "\r\n"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (end[0] == '\r' ? " CR LF" : " LF"));
      constexpr int kRecords = 60;
      L body;
      for (int i = 0; i < kRecords; ++i) {
        body = Cat({body,
                    {"0", "LINE"},
                    c.head,
                    {"8", "A", "100", "AcDbLine", "10", std::to_string(i), "20", "2", "11", "3", "21", "4"},
                    // A record that is its head alone ends where the next record begins.
                    {"0", "LINE", "  5", "3E", "330", "1F"},
                    {"0", "POINT", "  5", "3F", "8", "B", "10", "7", "20", std::to_string(i)}});
      }
      const std::string text = Entities(body, end);
      std::vector<LONG> made = Import(text);
      EXPECT_EQ(CVX_GetProgress(CVX_DXF_READ).Done, static_cast<int>(text.size()));
      ASSERT_EQ(made.size(), 2u * kRecords);
      for (int i = 0; i < kRecords; ++i) {
        const LONG line = made[2 * static_cast<size_t>(i)], point = made[2 * static_cast<size_t>(i) + 1];
        const Element e = OnlyLine(line);
        EXPECT_EQ(e.kind, PRIMDATA_LINE);
        EXPECT_DOUBLE_EQ(e.v[0], i);
        EXPECT_DOUBLE_EQ(e.v[1], 2);
        EXPECT_DOUBLE_EQ(e.v[2], 3);
        EXPECT_DOUBLE_EQ(e.v[3], 4);
        EXPECT_EQ(LayerOf(line), "A");
        EXPECT_EQ(LayerOf(point), "B");
        EXPECT_DOUBLE_EQ(OnlyLine(point).v[1], i);
      }
    }
  }
}

TEST_F(Reader, LinesAreCheckedColouredAndStyled) {
  struct Case {
    const char* name;
    L line;
    bool drawn;
    Rgb colour;
    short style;
    bool warned;
  } cases[] = {
      {"too short", Line("WALL", 0, 0, 0.00005, 0.00009), false, {}, 0, false},
      {"just long enough", Line("WALL", 0, 0, 0.0001, 0), true, {0, 255, 0}, 2, false},
      {"beyond 1e13", Line("WALL", 2e13, 0, 0, 0), false, {}, 0, false},
      {"colour 300", Line("WALL", 0, 0, 1, 0, {"62", "300"}), true, {0, 0, 0}, 2, false},
      {"colour 0", Line("WALL", 0, 0, 1, 0, {"62", "0"}), true, {0, 0, 0}, 2, false},
      {"colour -1 the layer's", Line("WALL", 0, 0, 1, 0, {"62", "-1"}), true, {0, 255, 0}, 2, false},
      {"colour 5", Line("WALL", 0, 0, 1, 0, {"62", "5"}), true, {0, 0, 255}, 2, false},
      {"unmapped line type", Line("WALL", 0, 0, 1, 0, {"6", "NOSUCH"}), true, {0, 255, 0}, 2, true},
      {"STANDARD", Line("WALL", 0, 0, 1, 0, {"6", "STANDARD"}), true, {0, 255, 0}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LONG> made = Import(File({Tables({{"WALL", "CONTINUOUS", 3}}), Section("ENTITIES", c.line)}));
    ASSERT_EQ(made.size(), c.drawn ? 1u : 0u);
    // The warnings of the last read stay until the next one clears them.
    if (!c.drawn) continue;
    EXPECT_TRUE(Same(ColourOf(made[0]), c.colour));
    EXPECT_EQ(Style(made[0]), c.style);
    EXPECT_EQ((DXF_GetWarnings() & kDxfWarnLineType) != 0, c.warned);
  }
}

TEST_F(Reader, PointsTakeTheirLayersColour) {
  std::vector<LONG> made = Import(
      File({Tables({{"P", "CONTINUOUS", 4}}), Section("ENTITIES", {"0", "POINT", "8", "P", "10", "3", "20", "4"})}));
  ASSERT_EQ(made.size(), 1u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, PRIMDATA_POINT);
  EXPECT_DOUBLE_EQ(e[0].v[0], 3);
  EXPECT_TRUE(Same(ColourOf(made[0]), Rgb{0, 255, 255}));
}

// A BLOCKS section of (name, base, body) blocks.
TEST_F(Reader, InsertsReplayTheirBlockTransformedIntoOnePart) {
  L blocks = Blocks({{"B", Line("0", 1, 0, 2, 0)}});
  L insert = {"0", "INSERT", "8", "DOOR", "2", "B", "10", "100", "20", "50", "41", "2", "42", "2", "50", "90"};
  std::vector<LONG> made = Import(File({Tables({{"DOOR", "CONTINUOUS", 6}}), blocks, Section("ENTITIES", insert)}));
  ASSERT_EQ(made.size(), 1u);
  Element e = OnlyLine(made[0]);
  EXPECT_NEAR(e.v[0], 100, 1e-9);
  EXPECT_NEAR(e.v[1], 52, 1e-9);
  EXPECT_NEAR(e.v[2], 100, 1e-9);
  EXPECT_NEAR(e.v[3], 54, 1e-9);
  // On layer "0" it lands on the insert's layer, in its colour, in a part.
  EXPECT_EQ(LayerOf(made[0]), "DOOR");
  EXPECT_TRUE(Same(ColourOf(made[0]), Rgb{255, 0, 255}));
  const LONG part = Owner(made[0]);
  ASSERT_GT(part, 0);
  CAD_ObjectRec o{};
  Current().GetObject(LONG(part), &o);
  EXPECT_EQ(Current().GetObjectTypeId("TKMD:部品"), o.Type);

  // An array: six copies at x 0, 10, 20 and y 0, 5, all in one part.
  L array = {"0", "INSERT", "8", "DOOR", "2", "B", "10", "0", "20", "0", "70", "3", "71", "2", "44", "10", "45", "5"};
  made = Import(File({Tables({{"DOOR", "CONTINUOUS", 6}}), blocks, Section("ENTITIES", array)}), "array.dxf");
  ASSERT_EQ(made.size(), 6u);
  std::vector<std::pair<double, double>> starts;
  for (LONG p : made) {
    starts.push_back({OnlyLine(p).v[0], OnlyLine(p).v[1]});
    EXPECT_EQ(Owner(p), Owner(made[0]));
  }
  std::sort(starts.begin(), starts.end());
  const std::vector<std::pair<double, double>> want = {{1, 0}, {1, 5}, {11, 0}, {11, 5}, {21, 0}, {21, 5}};
  EXPECT_EQ(starts, want);
}

TEST_F(Reader, NestedAndSelfInsertingBlocksAreBounded) {
  // Inner inside outer: transformed by both; B inserts itself and is drawn
  // once; a huge array is capped.
  L inner = Line("0", 0, 0, 1, 0);
  L outer = {"0", "INSERT", "8", "0", "2", "IN", "10", "5", "20", "0"};
  L self = Cat({Line("0", 0, 0, 1, 0), {"0", "INSERT", "8", "0", "2", "SELF", "10", "1", "20", "1"}});
  L blocks = Blocks({{"IN", inner}, {"OUT", outer}, {"SELF", self}});
  L entities = {"0", "INSERT", "8", "A", "2", "OUT",  "10", "100", "20", "0",
                "0", "INSERT", "8", "A", "2", "SELF", "10", "0",   "20", "0"};
  std::vector<LONG> made = Import(File({Tables({{"A", "CONTINUOUS", 1}}), blocks, Section("ENTITIES", entities)}));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NEAR(OnlyLine(made[0]).v[0], 105, 1e-9);
  // An array of 30000 x 30000 copies of an empty block is replayed as
  // many times as the cap allows.
  L huge = {"0", "INSERT", "8",     "A",  "2",     "EMPTY", "10", "0",  "20",
            "0", "70",     "30000", "71", "30000", "44",    "1",  "45", "1"};
  const long before = DXF_CountReplays();
  made =
      Import(File({Tables({{"A", "CONTINUOUS", 1}}), Blocks({{"EMPTY", {}}}), Section("ENTITIES", huge)}), "huge.dxf");
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(DXF_CountReplays() - before, kDxfMaxArrayCopies);
}

TEST_F(Reader, RepeatedReplaysDrawWhatAFirstReplayDraws) {
  // A block inserted again and again (alone, turned and scaled, as an
  // array, on other layers, with a nested block, a polyline, a text and an
  // attribute, lines of the block's colour and line type, and a block that
  // inserts itself) draws what copies of it, each replayed once, draw in
  // the same places.
  auto content = [](const std::string& inner) {
    return Cat({Line("0", 0, 0, 4, 0),
                Line("W", 0, 0, 0, 3, {"62", "3"}),
                Line("0", 0, 1, 4, 1, {"62", "0", "6", "BYBLOCK"}),
                Line("W", 1, 0, 1, 3, {"62", "0"}),
                {"0", "INSERT", "8", "0", "2", inner, "10", "2", "20", "2", "50", "45"},
                {"0", "POLYLINE", "8",      "W", "66", "1",  "70", "0",  "10", "0",     "20",
                 "0", "0",        "VERTEX", "8", "W",  "10", "0",  "20", "0",  "42",    "0.5",
                 "0", "VERTEX",   "8",      "W", "10", "3",  "20", "1",  "0",  "SEQEND"},
                {"0", "TEXT", "8", "0", "10", "1", "20", "1", "40", "2.5", "1", "AB"},
                {"0", "ATTRIB", "8", "W", "10", "2", "20", "3", "40", "1.5", "1", "CD", "2", "TAG"}});
  };
  auto inner = [](const std::string& self) {
    return Cat({Line("0", 0, 0, 1, 1),
                {"0", "CIRCLE", "8", "0", "10", "1", "20", "0", "40", "0.5"},
                {"0", "INSERT", "8", "0", "2", self, "10", "1", "20", "1"}});
  };
  auto insert = [](const std::string& name, const std::string& x, const std::string& y, const L& extra = {}) {
    L l = {"0", "INSERT", "8", "A", "2", name, "10", x, "20", y};
    l.insert(l.end(), extra.begin(), extra.end());
    return l;
  };
  const L turned = {"41", "2", "42", "2", "50", "30", "8", "W"};
  const auto tables = Tables({{"A", "CONTINUOUS", 1}, {"W", "CONTINUOUS", 2}});
  L shared = Section("ENTITIES", Cat({insert("B", "10", "0"), insert("B", "0", "20", turned),
                                      insert("B", "100", "100", {"70", "2", "71", "2", "44", "50", "45", "40"}),
                                      insert("C", "0", "0"), insert("C", "5", "5", {"8", "W"})}));
  std::vector<LONG> once = Import(File({tables, Blocks({{"C", inner("C")}, {"B", content("C")}}), shared}));
  // The second import finds the fonts the first made in the project, as a
  // first one would (the font list, which would steer it otherwise, goes).
  std::remove((folder_ + "/DXF.FNT").c_str());
  std::vector<std::pair<std::string, L>> copies;
  for (int k = 1; k <= 8; ++k) copies.push_back({"C" + std::to_string(k), inner("C" + std::to_string(k))});
  for (int k = 1; k <= 6; ++k) copies.push_back({"B" + std::to_string(k), content("C" + std::to_string(k))});
  L separate =
      Section("ENTITIES", Cat({insert("B1", "10", "0"), insert("B2", "0", "20", turned), insert("B3", "100", "100"),
                               insert("B4", "150", "100"), insert("B5", "100", "140"), insert("B6", "150", "140"),
                               insert("C7", "0", "0"), insert("C8", "5", "5", {"8", "W"})}));
  std::vector<LONG> each = Import(File({tables, Blocks(copies), separate}), "copies.dxf");
  // Per insert: four lines, the nested line and circle, polyline, text,
  // attribute; the self-inserting block draws its line and circle once.
  ASSERT_EQ(once.size(), 6u * 9u + 2u * 2u);
  ASSERT_EQ(each.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<Element> a = Els(once[i]), b = Els(each[i]);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].kind, b[k].kind);
      for (int j = 0; j < 7; ++j) EXPECT_NEAR(a[k].v[j], b[k].v[j], 1e-9);
    }
    EXPECT_EQ(LayerOf(once[i]), LayerOf(each[i]));
    EXPECT_TRUE(Same(ColourOf(once[i]), ColourOf(each[i])));
    EXPECT_EQ(Style(once[i]), Style(each[i]));
  }
  // The array's four copies share one part.
  std::set<LONG> parts;
  for (LONG p : once) parts.insert(Owner(p));
  EXPECT_EQ(parts.size(), 5u);
}

TEST_F(Reader, BlocksReplayedFromTheirParsedRecordsDrawWhatReadingThemAgainDraws) {
  // A block of every member a replay draws from its parsed records (lines
  // of the block's and the layer's colours and line types, a point, a
  // circle, an arc, a text, an attribute), with a nested block inserted
  // with attributes after it, inserted again and again: alone, turned,
  // scaled unequally (circles become polygons), mirrored, as an array, on
  // other layers, with attributes, inside a nested block that inserts
  // itself, beside a block of a polyline (read again at each replay) and
  // inside a dimension's block. Drawn from the parsed records it makes the
  // same prims, bit for bit, as reading the records at every replay.
  const L members =
      Cat({Line("0", 0, 0, 4, 0),
           Line("W", 0, 0, 0, 3, {"62", "3", "6", "DASHED"}),
           Line("0", 0, 1, 4, 1, {"62", "0", "6", "BYBLOCK"}),
           Line("W", 1, 0, 1, 3, {"62", "0"}),
           {"0", "POINT", "8", "W", "10", "2", "20", "2", "62", "5"},
           {"0", "CIRCLE", "8", "0", "10", "1", "20", "0", "40", "0.5"},
           {"0", "ARC", "8", "W", "10", "3", "20", "1", "40", "1.25", "50", "350", "51", "10"},
           {"0", "ATTDEF", "8", "0", "10", "0", "20", "0", "40", "1", "1", "X", "2", "TAG"},
           {"0", "TEXT", "8", "0", "10", "1", "20", "1", "40", "2.5", "1", "AB", "72", "1", "11", "2", "21", "1"},
           {"0", "ATTRIB", "8", "W", "10", "2", "20", "3", "40", "1.5", "1", "CD", "2", "TAG"}});
  const L inner = Cat({Line("0", 0, 0, 1, 1),
                       {"0", "CIRCLE", "8", "W", "10", "1", "20", "0", "40", "0.75"},
                       {"0", "INSERT", "8", "0", "2", "IN", "10", "1", "20", "1", "41", "0.5"}});
  const L outer =
      Cat({members,
           {"0", "INSERT", "8", "0", "66", "1", "2", "IN", "10", "2", "20", "2", "50", "45", "41", "2", "42", "1"},
           {"0", "ATTRIB", "8", "0", "10", "5", "20", "6", "40", "2", "1", "EF", "2", "T"},
           {"0", "SEQEND"},
           {"0", "INSERT", "8", "W", "2", "PL", "10", "3", "20", "0"}});
  const L polyline = {"0", "POLYLINE", "8",      "W", "66", "1",  "70", "0",  "10", "0",     "20",
                      "0", "0",        "VERTEX", "8", "W",  "10", "0",  "20", "0",  "42",    "0.5",
                      "0", "VERTEX",   "8",      "W", "10", "3",  "20", "1",  "0",  "SEQEND"};
  auto insert = [](const std::string& name, const std::string& x, const std::string& y, const L& extra = {}) {
    L l = {"0", "INSERT", "8", "A", "2", name, "10", x, "20", y};
    l.insert(l.end(), extra.begin(), extra.end());
    return l;
  };
  L entities;
  for (int k = 0; k < 12; ++k) {
    const std::string x = std::to_string(k * 30);
    entities = Cat({entities,
                    insert("B", x, "0"),
                    insert("B", x, "40", {"41", "2", "42", "2", "50", "30", "8", "W"}),
                    insert("B", x, "80", {"41", "3", "42", "1", "50", "15"}),
                    insert("B", x, "120", {"41", "-1", "42", "1"}),
                    insert("B", x, "160", {"66", "1"}),
                    {"0", "ATTRIB", "8", "A", "10", "1", "20", "1", "40", "2", "1", "GH", "2", "T"},
                    {"0", "SEQEND"},
                    insert("IN", x, "200", {"8", "W"})});
  }
  entities = Cat({entities,
                  insert("B", "500", "500", {"70", "3", "71", "2", "44", "50", "45", "40"}),
                  {"0", "DIMENSION", "8", "A", "2", "*D1", "12", "1", "22", "2"}});
  const L ltypes = {"0",  "LTYPE", "2", "DASHED", "70",   "0",  "3",   "",   "72",
                    "65", "73",    "2", "40",     "0.75", "49", "0.5", "49", "-0.25"};
  const std::string text =
      File({Tables({{"A", "CONTINUOUS", 1}, {"W", "DASHED", 2}}, ltypes),
            Blocks({{"IN", inner},
                    {"PL", polyline},
                    {"*D1", Cat({Line("A", 0, 0, 10, 0), {"0", "INSERT", "8", "A", "2", "IN", "10", "3", "20", "3"}})},
                    {"B", outer}}),
            Section("ENTITIES", entities)});

  // What a prim shows: its elements and texts, its attributes, its layer's
  // name, and which part it lies in (parts numbered as they first come).
  struct Shown {
    std::vector<std::pair<char, std::vector<double>>> elements;
    std::vector<std::string> texts;
    CLI_PrimAttrInfoTag attr;  // its owner and layer index apart
    std::string layer;
    int part;
  };
  auto survey = [&](const std::vector<LONG>& made) {
    std::vector<Shown> out;
    std::vector<LONG> parts;
    for (LONG p : made) {
      Shown s{};
      double v[64];
      if (CLI_StartPrimData(p) >= 0)
        for (char k; std::memset(v, 0, sizeof v), (k = CLI_GetPrimData(v)) != 0;) {
          s.elements.push_back({k, std::vector<double>(v, v + 16)});
          const char* t = CLI_GetPrimText();
          s.texts.push_back(t ? t : "");
        }
      s.attr = Attr(p);
      s.layer = LayerOf(p);  // each import makes its layers anew
      const LONG owner = s.attr.Owner;
      s.attr.Owner = 0;
      s.attr.Layer = 0;
      auto it = std::find(parts.begin(), parts.end(), owner);
      s.part = owner <= 0 ? -1 : static_cast<int>(it - parts.begin());
      if (owner > 0 && it == parts.end()) parts.push_back(owner);
      out.push_back(s);
    }
    return out;
  };
  DXF_UseParsedBlocks(false);
  const long fresh = DXF_CountParsedReplays();
  const std::vector<Shown> read = survey(Import(text, "read.dxf"));
  EXPECT_EQ(DXF_CountParsedReplays(), fresh);
  DXF_UseParsedBlocks(true);
  std::remove((folder_ + "/DXF.FNT").c_str());  // as the first import found it
  const std::vector<Shown> parsed = survey(Import(text, "parsed.dxf"));
  // The 66 copies of B (12 times five inserts, an array of six), the IN
  // in each and the 12 others, and the dimension block's IN came from
  // parsed records; IN inside IN is not replayed, PL is read again.
  EXPECT_EQ(DXF_CountParsedReplays() - fresh, 66 + 66 + 12 + 1);
  // Each copy of B: nine members (an ATTDEF draws nothing), the nested IN's
  // line and circle, its attribute, PL's polyline; then the top-level
  // attributes, INs and the dimension.
  ASSERT_EQ(read.size(), 66u * 13u + 12u + 12u * 2u + 1u);
  ASSERT_EQ(parsed.size(), read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    const Shown &a = read[i], &b = parsed[i];
    EXPECT_EQ(a.elements, b.elements);
    EXPECT_EQ(a.texts, b.texts);
    EXPECT_EQ(std::memcmp(&a.attr, &b.attr, sizeof a.attr), 0);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.part, b.part);
  }
}

TEST_F(Reader, BlockNamesAndDimensions) {
  // "*X1" is a named block; "*D1" an anonymous one, drawn by its DIMENSION
  // as one primitive of its first line's colour.
  L dimBlock = Cat({Line("DIM", 0, 0, 10, 0, {"62", "5"}), Line("0", 0, 0, 0, 3)});
  L blocks = Blocks({{"*X1", Line("0", 0, 0, 1, 1)}, {"*D1", dimBlock}, {"*D2", {}}});
  L entities = {"0",      "INSERT", "8",   "A",   "2",         "*X1", "10",      "0",  "20", "0",         "0",
                "INSERT", "8",      "A",   "2",   "*D1",       "10",  "0",       "20", "0",  "0",         "DIMENSION",
                "8",      "A",      "2",   "*D1", "12",        "1",   "22",      "2",  "0",  "DIMENSION", "8",
                "A",      "2",      "*D2", "0",   "DIMENSION", "8",   "NOLAYER", "2",  "*D1"};
  std::vector<LONG> made = Import(File({Tables({{"A", "CONTINUOUS", 1}}), blocks, Section("ENTITIES", entities)}));
  // Anonymous blocks are inserted too (leaders, tables and MTEXT pictures
  // are kept so): the INSERT of *D1 gives a part of its two lines.
  ASSERT_EQ(made.size(), 4u);
  EXPECT_GT(Owner(made[0]), 0);  // *X1 replayed into a part
  EXPECT_GT(Owner(made[1]), 0);
  EXPECT_EQ(Owner(made[1]), Owner(made[2]));
  std::vector<Element> dim = Elements(made[3]);
  ASSERT_EQ(dim.size(), 2u);
  EXPECT_NEAR(dim[0].v[0], 1, 1e-9);  // displaced by the dimension offset
  EXPECT_NEAR(dim[0].v[1], 2, 1e-9);
  EXPECT_TRUE(Same(ColourOf(made[3]), Rgb{0, 0, 255}));
}

TEST_F(Reader, PlacementPutsEverythingIntoThePlacementObject) {
  DXF_ConvertState.EntryMode = 3;
  L blocks = Blocks({{"B", Line("0", 0, 0, 1, 0)}});
  L entities = Cat({Line("A", 0, 0, 5, 5),
                    {"0", "POINT", "8", "A", "10", "1", "20", "1"},
                    {"0", "INSERT", "8", "A", "2", "B", "10", "0", "20", "0"}});
  std::vector<LONG> made = Import(File({Tables({{"A", "CONTINUOUS", 1}}), blocks, Section("ENTITIES", entities)}));
  ASSERT_EQ(made.size(), 3u);
  ASSERT_GE(DXF_ConvertState.PlacementObject, 0);
  for (LONG p : made) EXPECT_EQ(Owner(p), DXF_ConvertState.PlacementObject);
}

TEST_F(Reader, BulgesDrawCounterClockwiseArcsWhateverAngDirSays) {
  struct Case {
    const char* name;
    double bulge;
    double cx, cy, start, sweep;
  } cases[] = {
      {"semicircle below the chord", 1, 5, 0, 3.141592654, 3.141592654},
      {"the other side", -1, 5, 0, 0, 3.141592654},
      {"major arc centred right of the chord", 2, 5, -3.75, std::atan2(3.75, -5.0), 4 * std::atan(2.0)},
  };
  for (int angdir : {0, 1})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (angdir ? " clockwise header" : ""));
      DXF_CreateHeaderVars()->AngDir = angdir;
      Current().SetCurObject(0);
      LONG p = CLI_InsertPrim();
      ASSERT_EQ(CLI_SetCurPrim(p), 0);
      DXF_Vertex v[2] = {{0, 0, c.bulge}, {10, 0, 7}};  // the last vertex's bulge draws nothing
      double zero[2] = {0, 0};
      DXF_DrawBulgePolyline(v, 2, zero);
      std::vector<Element> e = Elements(p);
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0].kind, PRIMDATA_ARC);
      EXPECT_NEAR(e[0].v[0], c.cx, 1e-6);
      EXPECT_NEAR(e[0].v[1], c.cy, 1e-6);
      EXPECT_NEAR(e[0].v[3], c.start, 1e-6);
      EXPECT_NEAR(e[0].v[5], c.sweep, 1e-6);
      DXF_ReleaseHeaderVars();
    }
}

// Whether a file's bytes must be recoded is looked for sixteen bytes at a
// time: what asks for it is found at every place of such a step, across
// its end and in the bytes after the last whole step, and what does not
// ask is passed over there too.
TEST(NeedsRecoding, FoundWhereverItStandsInTheFile) {
  const struct {
    const char* what;
    bool ansi, shiftJis;  // the answer with a code page to recode from, and without
  } cases[] = {
      {"\xE9", true, false},           // a byte past ASCII
      {"\\U+30A2", true, true},        // an escape
      {"\\u+00e9", true, true},        // in small letters
      {"\\U+30A", false, false},       // cut short by the file's end or a letter
      {"\\P\\fArial;", false, false},  // MTEXT codes
      {"\\\\U+30A2", true, true},      // a backslash before an escape
  };
  for (const auto& c : cases)
    for (size_t at = 0; at < 40; ++at)
      for (size_t after : {size_t(0), size_t(1), size_t(20)}) {
        std::string bytes(at, 'a');
        bytes += c.what;
        bytes.append(after, 'Z');  // no hex digit: a cut escape stays cut
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(at) + ", " + std::to_string(after) + " after");
        EXPECT_EQ(DXF_NeedsRecoding(bytes.data(), bytes.size(), "CP1252"), c.ansi);
        EXPECT_EQ(DXF_NeedsRecoding(bytes.data(), bytes.size(), nullptr), c.shiftJis);
        // Bytes after the given size are no part of it.
        EXPECT_FALSE(DXF_NeedsRecoding(bytes.data(), at, "CP1252"));
        // Nor does a CR before it hide it from the look.
        const std::string led = "\r" + bytes;
        size_t cr = 7;
        EXPECT_EQ(DXF_NeedsRecoding(led.data(), led.size(), nullptr, &cr), c.shiftJis);
      }
}

// The same look finds the first CR, wherever it stands in a step, when
// nothing is to be recoded: the file's size when it holds none.
TEST(NeedsRecoding, FindsTheFirstCr) {
  for (size_t at = 0; at < 40; ++at)
    for (const char* after : {"", "\r", "ab\r\ncd", "\xE9"}) {
      std::string bytes = std::string(at, 'a') + "\r" + after;
      SCOPED_TRACE(std::to_string(at) + " " + after);
      size_t cr = 0;
      ASSERT_FALSE(DXF_NeedsRecoding(bytes.data(), bytes.size(), nullptr, &cr));
      EXPECT_EQ(cr, at);
      cr = 0;
      ASSERT_FALSE(DXF_NeedsRecoding(bytes.data(), at, nullptr, &cr));
      EXPECT_EQ(cr, at);
    }
}

}  // namespace
}  // namespace convixtest
