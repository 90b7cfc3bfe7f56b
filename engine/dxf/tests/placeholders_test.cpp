// The placeholder objects of plot-style dictionaries: their handles fill the
// entries in file order, also when a later dictionary raises the entry
// count after the first placeholder was read (the arrays grow; nothing is
// written past them).
#include <memory>
#include <string>

#include "engine/dxf/dxf_load.h"
#include "engine/tests/fixture.h"

namespace {

class Placeholders : public EngineTest {};

// One dictionary: its entries, then their placeholders.
std::string Dictionary(const char* handle, int first, int n) {
  std::string s = std::string("0\nACDBDICTIONARYWDFLT\n5\n") + handle + "\n100\nAcDbDictionary\n281\n1\n";
  for (int i = 0; i < n; ++i) s += "3\nS" + std::to_string(first + i) + "\n350\n" + std::to_string(1000 + first + i) + "\n";
  for (int i = 0; i < n; ++i) s += "0\nACDBPLACEHOLDER\n5\n" + std::to_string(1000 + first + i) + "\n330\n" + handle + "\n";
  return s;
}

TEST_F(Placeholders, LaterDictionariesGrowTheEntries) {
  struct Case {
    const char* name;
    int first, second;  // entries of the two dictionaries
    int placeholders;   // placeholders of the second that the file holds
  } cases[] = {
      {"two small", 3, 3, 3},
      {"thousands after a few", 2, 3000, 3000},
      {"second without its placeholders", 4, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
                       "0\nDICTIONARY\n5\nC\n3\nACAD_PLOTSTYLENAME\n350\nE\n";
    file += Dictionary("E", 0, c.first);
    std::string second = Dictionary("F", c.first, c.second);
    if (c.placeholders < c.second) second = second.substr(0, second.find("0\nACDBPLACEHOLDER"));
    file += second + "0\nENDSEC\n0\nEOF\n";
    std::unique_ptr<CRweDrawing> drawing(new CRweDrawing("placeholders.dxf"));
    CRweDrawing* d = drawing.get();
    ASSERT_EQ(RWE_DxfLoadMemory(d, reinterpret_cast<const uint8_t*>(file.data()), file.size()), 0)
        << RWE_Registry().Message();
    const CRweDictionaryWithDefault& p = d->plotStyles;
    ASSERT_EQ(p.entryCount, c.first + c.second);
    ASSERT_NE(p.entryHandles, nullptr);
    // Hexadecimal handles: "1000" is 0x1000.
    for (int i = 0; i < p.entryCount; ++i) {
      RWE_HANDLE want = i < c.first + c.placeholders ? std::stoull(std::to_string(1000 + i), nullptr, 16) : 0;
      ASSERT_EQ(p.entryHandles[i], want) << "entry " << i;
    }
    EXPECT_EQ(p.normal, 0x1000u);
  }
}

}  // namespace
