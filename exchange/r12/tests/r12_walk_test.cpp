// The walk over a read drawing: a compact object's copy-out made for its
// record type against the base's general one, the walk before and after
// edits and with every record made whole, and the lookup of an entity's
// name where the group reader left it against the lookup by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12entities.h"
#include "exchange/r12/r12entitylist.h"
#include "exchange/r12/tests/r12fixture.h"

namespace {

// A record's bytes with its handle, extended data, texts and frozen layers
// by content (their addresses left out).
std::string Bytes(CDB_ENTITY r) {
  std::string s;
  const auto text = [&s](char*& p) {
    s += p ? std::string(p) + "|" : std::string("(none)|");
    p = nullptr;
  };
  text(r.common.handle);
  if (r.common.eed && r.common.eed_size > 0)
    s += std::string(reinterpret_cast<const char*>(r.common.eed), size_t(r.common.eed_size)) + "|";
  r.common.eed = nullptr;
  switch (r.common.type) {
    case CDB_TEXT: text(r.text.value); break;
    case CDB_ATTRIB: text(r.attrib.value), text(r.attrib.tag); break;
    case CDB_ATTDEF: text(r.attdef.value), text(r.attdef.prompt), text(r.attdef.tag); break;
    case CDB_DIMENSION: text(r.dimension.text); break;
    case CDB_VIEWPORT:
      if (r.viewport.frozen_layers && r.viewport.frozen_count > 0)
        s += std::string(reinterpret_cast<const char*>(r.viewport.frozen_layers),
                         sizeof(int16_t) * size_t(r.viewport.frozen_count)) +
             "|";
      r.viewport.frozen_layers = nullptr;
      break;
    default: break;
  }
  return s + std::string(reinterpret_cast<const char*>(&r), KDW_EntityRecordSize(r.common.type));
}

// The texts a copy handed out points at (each its own to free).
std::vector<const char*> Texts(const CDB_ENTITY& r) {
  switch (r.common.type) {
    case CDB_TEXT: return {r.text.value};
    case CDB_ATTRIB: return {r.attrib.value, r.attrib.tag};
    case CDB_ATTDEF: return {r.attdef.value, r.attdef.prompt, r.attdef.tag};
    default: return {};
  }
}

const std::string kLine = "8\nL1\n10\n1.5\n20\n-2\n30\n0.25\n11\n3\n21\n4\n31\n0\n";

struct Kind {
  const char* what;
  std::string groups;  // from the entity's group 0 on
  bool compact;        // whether the read object is kept compact
  int entities = 1;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"line", "0\nLINE\n5\n1F\n" + kLine, true},
      {"line without a handle, by block", "0\nLINE\n6\nBYBLOCK\n62\n0\n" + kLine, true},
      {"line: handle of 15 characters", "0\nLINE\n5\n" + std::string(15, 'A') + "\n" + kLine, true},
      {"line: handle of 16 characters", "0\nLINE\n5\n" + std::string(16, 'B') + "\n" + kLine, true},
      {"line: handle of 30 characters", "0\nLINE\n5\n" + std::string(30, 'C') + "\n" + kLine, true},
      {"a LINE named 3DLINE", "0\n3DLINE\n" + kLine, true},
      {"line with extended data", "0\nLINE\n" + kLine + "1001\nACAD\n1000\n\x95\xc7\n1070\n3\n", false},
      {"line with thickness", "0\nLINE\n39\n2\n" + kLine, false},
      {"point", "0\nPOINT\n8\nL1\n10\n1\n20\n2\n30\n3\n50\n45\n", true},
      {"circle", "0\nCIRCLE\n8\nL2\n38\n1.5\n10\n1\n20\n2\n40\n3\n", true},
      {"arc", "0\nARC\n10\n1\n20\n2\n30\n5.5\n40\n3\n50\n10\n51\n200\n", true},
      {"trace", "0\nTRACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n", true},
      {"solid", "0\nSOLID\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n", true},
      {"3dface", "0\n3DFACE\n10\n0\n20\n0\n30\n1\n11\n1\n21\n0\n31\n1\n12\n0\n22\n1\n32\n1\n70\n5\n", true},
      {"polyline run",
       "0\nPOLYLINE\n8\nL1\n66\n1\n70\n1\n0\nVERTEX\n8\nL1\n10\n1\n20\n2\n40\n0.25\n42\n-1\n70\n1\n"
       "0\nVERTEX\n10\n3\n20\n4\n0\nSEQEND\n5\n3C\n",
       true, 4},
      {"text in Shift-JIS", "0\nTEXT\n5\n2A\n8\nL2\n10\n1\n20\n2\n40\n2.5\n1\n\x95\xc7\x31 \x90\xa1\x96\x40\n50\n30\n",
       true},
      {"text: empty value", "0\nTEXT\n10\n1\n20\n2\n40\n1\n1\n\n", true},
      {"text: long value", "0\nTEXT\n10\n1\n20\n2\n40\n1\n1\n" + std::string(250, 'x') + "\x95\xc7\n", true},
      {"text with style and extended data", "0\nTEXT\n10\n1\n20\n2\n40\n1\n1\nT\n7\nSTANDARD\n1001\nACAD\n1000\nnote\n",
       false},
      {"attribute definition", "0\nATTDEF\n8\nL1\n10\n1\n20\n1\n40\n1\n1\nV\n3\n\x8e\x77\x8e\xa6\n2\nTAG\n", true},
      {"attribute definition: an empty prompt", "0\nATTDEF\n10\n1\n20\n1\n40\n1\n1\nV\n3\n\n2\nTAG\n", true},
      {"insert with its attribute",
       "0\nINSERT\n8\nL1\n66\n1\n2\nB\n10\n5\n20\n6\n41\n2\n0\nATTRIB\n10\n1\n20\n1\n40\n1\n1\n\x92\x6c\n2\nTAG\n"
       "70\n1\n0\nSEQEND\n",
       true, 3},
      {"insert of a block the drawing lacks", "0\nINSERT\n2\nNONE\n10\n1\n20\n1\n", true},
      {"viewport", "0\nVIEWPORT\n8\n0\n67\n1\n10\n5\n20\n5\n30\n0\n40\n10\n41\n8\n68\n1\n69\n1\n", false},
  };
  return kinds;
}

std::string Drawing() {
  std::string dxf =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nDASHED\n70\n0\n0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\nL1\n70\n0\n62\n1\n6\nDASHED\n0\nLAYER\n2\nL2\n70\n0\n62\n2\n6\n"
      "CONTINUOUS\n0\nENDTAB\n0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n3\ntxt\n0\n"
      "ENDTAB\n0\nTABLE\n2\nAPPID\n70\n1\n0\nAPPID\n2\nACAD\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n2\n10\n0\n20\n0\n30\n0\n0\nATTDEF\n10\n0\n20\n0\n40\n1\n1\n"
      "D\n3\nP\n2\nTAG\n0\nLINE\n" +
      kLine + "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const Kind& k : Kinds()) dxf += k.groups;
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

// Every record of a list as the drawing's walk hands it out.
std::vector<std::string> Walk(CR12Drawing& d, short block) {
  std::vector<std::string> out;
  for (int32_t id = d.FirstEntity(block); id >= 0; id = d.NextEntity()) {
    CDB_ENTITY e;
    std::memset(static_cast<void*>(&e), 0x5A, sizeof e);
    if (d.GetCurrentEntity(&e) < 0) break;
    out.push_back(Bytes(e));
    KDW_FreeEntityCopy(&e);
  }
  return out;
}

// A compact object's copy-out gives the bytes the base's general one gives
// (the INSERT's block then resolved as its class resolves it), with texts
// of its own, for every kind, compact or kept whole.
TEST(R12Walk, CompactCopyOutGivesTheGeneralCopyOut) {
  r12test::NoControlFile nc;
  r12test::TempFolder t;
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("k.dxf", Drawing()).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
  CR12EntityList* list = d.GetEntityList();
  int32_t at = 0;
  for (const Kind& k : Kinds())
    for (int n = 0; n < k.entities; ++n) {
      SCOPED_TRACE(std::string(k.what) + ", entity " + std::to_string(n));
      ASSERT_LT(at, list->Count());
      CR12Entity* e = list->GetAt(at++);
      EXPECT_EQ(e->IsCompact(), k.compact);
      CDB_ENTITY a, b;
      std::memset(static_cast<void*>(&a), 0x5A, sizeof a);
      std::memset(static_cast<void*>(&b), 0xA5, sizeof b);
      e->CopyOut(&a);
      e->CR12Entity::CopyOut(&b);
      if (e->ClassType() == CDB_INSERT && e->IsCompact()) static_cast<CR12EntInsert*>(e)->ResolveCompact(&b);
      const std::vector<const char*> ta = Texts(a), tb = Texts(b);
      for (size_t i = 0; i < ta.size(); ++i)
        if (ta[i]) {
          EXPECT_NE(ta[i], tb[i]) << "text " << i << " shared";
        }
      EXPECT_EQ(Bytes(a), Bytes(b));
      KDW_FreeEntityCopy(&a);
      KDW_FreeEntityCopy(&b);
    }
  EXPECT_EQ(at + 1, list->Count());  // and the ENDBLK appended
}

// The walk hands out the same records before and after every object is
// made whole; an edit shows in the next walk, the rest unchanged; a block's
// walk too.
TEST(R12Walk, WalkBeforeAndAfterEdits) {
  r12test::NoControlFile nc;
  r12test::TempFolder t;
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("w.dxf", Drawing()).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
  const std::vector<std::string> first = Walk(d, -1), block = Walk(d, 0);
  ASSERT_EQ(int32_t(first.size()), d.GetEntityList()->Count());
  ASSERT_EQ(block.size(), 3u);  // ATTDEF, LINE, ENDBLK
  EXPECT_NE(block[0].find("|D|P|TAG|"), std::string::npos);
  EXPECT_EQ(Walk(d, -1), first) << "a second walk";

  // A modified record in its place, a TEXT added before the ENDBLK.
  CDB_ENTITY e;
  ASSERT_GE(d.GetEntity(d.FirstEntity(-1), &e), 0);
  e.common.color = 5;
  ASSERT_GE(d.EntityModify(d.FirstEntity(-1), &e), 0);
  KDW_FreeEntityCopy(&e);
  CDB_ENTITY text;
  std::memset(static_cast<void*>(&text), 0, sizeof text);
  text.common.type = CDB_TEXT;
  text.common.extrusion[2] = 1.0;
  text.text.height = 2;
  text.text.width_factor = 1;
  char value[] = "\x90\x56\x82\xb5\x82\xa2";
  text.text.value = value;
  const int32_t added = d.EntityAdd(-1, &text);
  ASSERT_GE(added, 0);
  delete[] text.common.handle;
  const std::vector<std::string> edited = Walk(d, -1);
  ASSERT_EQ(edited.size(), first.size() + 1);
  EXPECT_NE(edited[0], first[0]);
  CDB_ENTITY back;
  ASSERT_GE(d.GetEntity(d.FirstEntity(-1), &back), 0);
  EXPECT_EQ(back.common.color, 5);
  KDW_FreeEntityCopy(&back);
  size_t same = 0;
  for (size_t i = 1; i < first.size(); ++i) same += std::find(edited.begin(), edited.end(), first[i]) != edited.end();
  EXPECT_EQ(same, first.size() - 1);
  EXPECT_EQ(
      std::count_if(edited.begin(), edited.end(),
                    [](const std::string& r) { return r.find("\x90\x56\x82\xb5\x82\xa2|") != std::string::npos; }),
      1);

  // Every object made whole: the same records again.
  CR12EntityList* list = d.GetEntityList();
  for (int32_t i = 0; i < list->Count(); ++i) ASSERT_NE(list->GetAt(i)->GetRecord(), nullptr);
  for (int32_t i = 0; i < list->Count(); ++i) EXPECT_FALSE(list->GetAt(i)->IsCompact());
  EXPECT_EQ(Walk(d, -1), edited);
  EXPECT_EQ(Walk(d, 0), block);
}

// Groups (code, value) as binary DXF: the sentinel, each code in a byte
// (255 and two bytes past 254), texts with their zero, reals in 8 bytes,
// the 60s and 70s in 2.
std::string Binary(const std::vector<std::pair<int, std::string>>& groups) {
  std::string b("AutoCAD Binary DXF\r\n\x1a", 21);
  b += '\0';
  for (const auto& [code, value] : groups) {
    if (code < 255) {
      b += char(code);
    } else {
      b += char(255), b += char(code & 0xFF), b += char(code >> 8);
    }
    if ((code >= 10 && code < 60) || (code >= 210 && code < 240)) {
      const double d = std::stod(value);
      b.append(reinterpret_cast<const char*>(&d), 8);
    } else if (code >= 60 && code < 80) {
      const int16_t i = int16_t(std::stoi(value));
      b.append(reinterpret_cast<const char*>(&i), 2);
    } else {
      b += value;
      b += '\0';
    }
  }
  return b;
}

// A drawing read from binary DXF hands out the records its ASCII twin
// gives: handles of every length around the compact room's 16 bytes (the
// binary reading takes a short one in one step), on entities with and
// without texts.
TEST(R12Walk, BinaryAndAsciiReadingsGiveTheSameRecords) {
  r12test::NoControlFile nc;
  r12test::TempFolder t;
  std::vector<std::pair<int, std::string>> g = {
      {0, "SECTION"}, {2, "HEADER"},  {9, "$ACADVER"}, {1, "AC1009"}, {9, "$HANDLING"},  {70, "1"},
      {0, "ENDSEC"},  {0, "SECTION"}, {2, "TABLES"},   {0, "TABLE"},  {2, "LAYER"},      {70, "1"},
      {0, "LAYER"},   {2, "L1"},      {70, "0"},       {62, "1"},     {6, "CONTINUOUS"}, {0, "ENDTAB"},
      {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"}};
  const char* const digits = "0123456789ABCDEF";
  for (size_t n : {1, 2, 7, 8, 14, 15, 16, 17, 22, 23, 24, 30})
    for (const char* type : {"LINE", "TEXT", "VERTEX"}) {
      std::string handle;
      for (size_t i = 0; i < n; ++i) handle += digits[(n + i) % 16];
      g.insert(g.end(), {{0, type}, {5, handle}, {8, "L1"}, {10, "1.5"}, {20, "-2"}, {30, "0"}, {40, "2"}});
      if (std::strcmp(type, "TEXT") == 0) g.push_back({1, "\x95\xc7" + handle});
      if (std::strcmp(type, "LINE") == 0) g.insert(g.end(), {{11, "3"}, {21, "4"}, {31, "0"}});
    }
  g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  std::string ascii;
  for (const auto& [code, value] : g) ascii += std::to_string(code) + "\n" + value + "\n";
  CR12Drawing a(nullptr, 0), b(nullptr, 0);
  ASSERT_EQ(a.OpenDXF(t.Put("h.dxf", ascii).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(a.LoadDXF(), 1) << a.GetError();
  ASSERT_EQ(b.OpenDXF(t.Put("h.bin.dxf", Binary(g)).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(b.LoadDXF(), 1) << b.GetError();
  ASSERT_TRUE(b.IsBinaryDxf());
  const std::vector<std::string> fromAscii = Walk(a, -1), fromBinary = Walk(b, -1);
  ASSERT_EQ(fromAscii.size(), 12u * 3 + 1);  // and the ENDBLK appended
  EXPECT_EQ(fromBinary, fromAscii);
  EXPECT_EQ(fromBinary[0].substr(0, 2), "1|");  // the handle of one character
  // The read entities kept compact (the ENDBLK appended is not read).
  for (int32_t i = 0; i + 1 < b.GetEntityList()->Count(); ++i) EXPECT_TRUE(b.GetEntityList()->GetAt(i)->IsCompact());
}

// An entity's handle and layer read from the ASCII line where it stands
// give the value the group reader makes of it: CR LF lines, carets undone,
// a zero inside the line, names about the 8-byte word, and the groups of
// the file's last bytes (taken by the slower parser right after a number,
// whose bytes must not stand for the text's).
TEST(R12Walk, HandlesAndLayersOfEveryLineForm) {
  r12test::NoControlFile nc;
  r12test::TempFolder t;
  struct Case {
    std::vector<std::pair<int, std::string>> groups;  // after the entity's group 0
    const char* eol;
    const char* handle;
    std::string layer;
  };
  const std::vector<Case> cases = {
      {{{5, "1F"}, {8, "L1"}}, "\n", "1F", "L1"},
      {{{5, "2E"}, {8, "L1"}}, "\r\n", "2E", "L1"},
      {{{5, "A^JB"}, {8, "L^ 2"}}, "\n", "A\nB", "L^2"},
      {{{5, std::string("3D\0Z", 4)}, {8, std::string("L1\0X", 4)}}, "\n", "3D", "L1"},
      {{{5, "0123456789ABCDE"}, {8, "LAYERSEVEN"}}, "\n", "0123456789ABCDE", "LAYERSEVEN"},
      {{{5, "7"}, {8, "ABCDEFG"}}, "\n", "7", "ABCDEFG"},
      {{{5, "8"}, {8, "ABCDEFGH"}}, "\n", "8", "ABCDEFGH"},
      // Last: the handle in the file's last 64 bytes, right after a number
      // that the commonest parser took (see below).
      {{{10, "1.5"}, {5, "0123456789ABC"}, {8, "ABCDEFGHIJKLMNO"}}, "\n", "0123456789ABC", "ABCDEFGHIJKLMNO"},
  };
  // Code lines right-aligned in three places, as writers give them.
  auto line = [](int code, const std::string& value, const char* eol) {
    std::string c = std::to_string(code);
    return std::string(3 - c.size(), ' ') + c + eol + value + eol;
  };
  std::string dxf =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDLING\n70\n1\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nL1\n70\n0\n62\n1\n6\nCONTINUOUS\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const Case& c : cases) {
    dxf += line(0, "POINT", c.eol);
    for (const auto& [code, value] : c.groups) dxf += line(code, value, c.eol);
  }
  const std::string end = "  0\nENDSEC\n  0\nEOF\n";
  dxf += end;
  // The last number's group starts 64 bytes or more before the file's end,
  // the handle's after it fewer.
  const std::string tail = line(5, "0123456789ABC", "\n") + line(8, "ABCDEFGHIJKLMNO", "\n") + end;
  ASSERT_GE(tail.size() + line(10, "1.5", "\n").size(), 64u);
  ASSERT_LT(tail.size(), 64u);
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("forms.dxf", dxf).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
  size_t i = 0;
  for (int32_t id = d.FirstEntity(-1); id >= 0 && i < cases.size(); id = d.NextEntity(), ++i) {
    SCOPED_TRACE("entity " + std::to_string(i));
    CDB_ENTITY e;
    ASSERT_GE(d.GetCurrentEntity(&e), 0);
    ASSERT_NE(e.common.handle, nullptr);
    EXPECT_STREQ(e.common.handle, cases[i].handle);
    char layer[kDxfValueSize] = {};
    ASSERT_EQ(d.GetTable(KDW_R12_LAYER)->GetNameAt(e.common.layer, layer), 1);
    EXPECT_EQ(layer, cases[i].layer);
    KDW_FreeEntityCopy(&e);
  }
  EXPECT_EQ(i, cases.size());
}

// A name where the group reader left it (its buffer's bytes past the zero
// whatever they are) makes the object the name makes, for every spelling.
TEST(R12Walk, NameInTheValueBufferMakesWhatTheNameMakes) {
  r12test::NoControlFile nc;
  CR12Drawing d(nullptr, 0);
  const char* const names[] = {
      "LINE",      "VERTEX", "POLYLINE", "SEQEND",  "TEXT",       "ARC",     "CIRCLE",    "INSERT",   "ATTRIB",
      "POINT",     "SOLID",  "TRACE",    "3DFACE",  "ATTDEF",     "SHAPE",   "DIMENSION", "VIEWPORT", "3DLINE",
      "line",      "Vertex", "polyLine", "seqend",  "Text",       "arc",     "circlE",    "insert",   "attrib",
      "point",     "solid",  "trace",    "3dface",  "attdef",     "shape",   "dimension", "viewport", "3dline",
      "LIN",       "LINES",  "LINE ",    " LINE",   "LINEX",      "POLYLIN", "POLYLINES", "DIMENSIO", "DIMENSIONS",
      "VIEWPORTS", "VERTE",  "3D",       "3DFAC",   "SEQENDX",    "AR",      "ARCS",      "TEX",      "TEXTS",
      "BLOCK",     "ENDBLK", "ENDSEC",   "ELLIPSE", "LWPOLYLINE", "MTEXT",   "",          "\x95\xc7", "L\x95\xc7",
  };
  for (const char* name : names)
    for (char fill : {'\0', 'E', '\xff'}) {
      SCOPED_TRACE(std::string("'") + name + "', filled with " + std::to_string(int(fill)));
      char buffer[kDxfValueSize];
      std::memset(buffer, fill, sizeof buffer);
      std::memcpy(buffer, name, std::strlen(name) + 1);
      CR12Entity* byName = KDW_NewR12EntityByName(&d, name);
      CR12Entity* ofValue = KDW_NewR12EntityOfValue(&d, buffer);
      ASSERT_EQ(byName == nullptr, ofValue == nullptr);
      if (!byName) continue;
      EXPECT_EQ(ofValue->ClassType(), byName->ClassType());
      EXPECT_EQ(ofValue->GetType(), byName->GetType());
      EXPECT_EQ(ofValue->IsCompact(), byName->IsCompact());
      delete byName;
      delete ofValue;
    }
}

}  // namespace
