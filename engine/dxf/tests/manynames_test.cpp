// Files of many distinct names read in time proportional to their size:
// each name a read meets is looked up before its record is made, so a
// lookup that walked its table made these reads quadratic (20,000 names
// took seconds to a quarter of a minute). The files are those of the
// fuzzing session's generator, made here.
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/tests/fixture.h"

namespace {

constexpr int kNames = 20000;

const char kHead12[] = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n";
const char kHead15[] = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";

std::string Entities(const char* head, const std::function<std::string(int)>& entity, const std::string& first = "") {
  std::string s = std::string(head) + "  0\nSECTION\n  2\nENTITIES\n" + first;
  for (int i = 0; i < kNames; ++i) s += entity(i);
  return s + "  0\nENDSEC\n  0\nEOF\n";
}

class DxfManyNames : public EngineTest {};

TEST_F(DxfManyNames, FilesOfTwentyThousandNamesReadInLinearTime) {
  using std::to_string;
  const struct {
    const char* name;
    std::string bytes;
    std::function<void(int32_t, CRweDrawing*)> check;
  } files[] = {
      {"R12 blocks",
       // (A file without an ENTITIES section is refused: an empty one.)
       std::string(kHead12) + "  0\nSECTION\n  2\nBLOCKS\n" +
           [] {
             std::string s;
             for (int i = 0; i < kNames; ++i)
               s += "  0\nBLOCK\n  8\n0\n  2\nB" + to_string(i) + "\n 70\n0\n 10\n0\n 20\n0\n  0\nENDBLK\n  8\n0\n";
             return s;
           }() +
           "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n",
       [](int32_t n, CRweDrawing* d) {
         EXPECT_EQ(CDBBlockTableCount(n), kNames);
         EXPECT_EQ(d->blocks.FindByName("b12345"), d->blocks.RecordAt(12345));
       }},
      {"entity layers",
       Entities(kHead15,
                [](int i) { return "  0\nLINE\n  8\nN" + to_string(i) + "\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"; }),
       [](int32_t n, CRweDrawing* d) {
         EXPECT_EQ(CDBLayerTableCount(n), kNames + 1);
         EXPECT_EQ(d->blocks.model.last->layer, d->layers.HandleByName("n19999"));
       }},
      {"entity linetypes",
       Entities(kHead15, [](int i) { return "  0\nLINE\n  8\n0\n  6\nLT" + to_string(i) + "\n 10\n0\n 20\n0\n"; }),
       [](int32_t n, CRweDrawing* d) {
         EXPECT_EQ(CDBLineTypeTableCount(n), kNames + 3);
         EXPECT_EQ(d->blocks.model.last->ltype, d->ltypes.HandleByName("lt19999"));
       }},
      {"undefined INSERT blocks",
       Entities(kHead15, [](int i) { return "  0\nINSERT\n  8\n0\n  2\nU" + to_string(i) + "\n 10\n0\n 20\n0\n"; }),
       [](int32_t n, CRweDrawing* d) {
         EXPECT_EQ(CDBBlockTableCount(n), kNames);
         EXPECT_NE(d->blocks.FindByName("u19999"), nullptr);
       }},
      {"DIMENSION blocks",
       Entities(kHead15,
                [](int i) { return "  0\nDIMENSION\n  8\n0\n  2\n*D" + to_string(i) + "\n 10\n0\n 20\n0\n 70\n0\n"; }),
       [](int32_t n, CRweDrawing* d) {
         EXPECT_EQ(CDBBlockTableCount(n), kNames);
         EXPECT_NE(d->blocks.FindByName("*d19999"), nullptr);
       }},
      {"layers of the tables, each naming its own linetype",
       std::string(kHead15) + "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n 70\n0\n" +
           [] {
             std::string s;
             for (int i = 0; i < kNames; ++i)
               s += "  0\nLTYPE\n  2\nT" + to_string(i) + "\n 70\n0\n  3\n\n 72\n65\n 73\n0\n 40\n0\n";
             s += "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n 70\n0\n";
             for (int i = 0; i < kNames; ++i)
               s += "  0\nLAYER\n  2\nY" + to_string(i) + "\n 70\n0\n  6\nt" + to_string(i) + "\n";
             return s;
           }() +
           "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n",
       [](int32_t, CRweDrawing* d) {
         auto* y = static_cast<CRweLayerRecord*>(d->layers.FindByName("y19999"));
         ASSERT_NE(y, nullptr);
         EXPECT_EQ(y->ltype, d->ltypes.HandleByName("T19999"));
       }},
      {"application names of one entity's extended data",
       Entities(
           kHead15, [](int i) { return "1001\nAPP" + to_string(i) + "\n1000\nx\n"; },
           "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n"),
       [](int32_t n, CRweDrawing* d) {
         EXPECT_EQ(CDBAppidTableCount(n), kNames + 1);  // and "ACAD"
         // Every block bound to its own application, in order.
         RWE_HANDLE* h = nullptr;
         ASSERT_EQ(CDBFirstEntity(n, &d->blocks.model.handle, &h), 0);
         RWE_EED app{};
         int apps = 0;
         for (int32_t r = CDBGetFirstEedAppid(n, &app); r == 0; r = CDBGetNextEedAppid(n, &app)) {
           if (apps % 4999 == 0) {
             EXPECT_EQ(std::string(app.value.text), "APP" + to_string(apps));
           }
           ++apps;
         }
         EXPECT_EQ(apps, kNames);
       }},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = Path("names.dxf");
    std::ofstream(path, std::ios::binary) << f.bytes;
    const auto start = std::chrono::steady_clock::now();
    const int32_t n = CDBStartFileReading(path.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    // Under the sanitizers these take a tenth of a second or so; a walk per
    // lookup took many seconds.
    EXPECT_LT(seconds, 3.0);
    f.check(n, Drawing(n));
    EXPECT_EQ(CDBEndOperation(n), 0);
  }
}

// Saving is linear too: each application of extended data was found by a
// walk of the APPID table for its handle, and each CLASS by a walk of the
// class list for its number.
TEST_F(DxfManyNames, FilesOfTwentyThousandNamesSaveInLinearTime) {
  using std::to_string;
  const struct {
    const char* name;
    std::string bytes;
    const char* last;  // a text that only a whole file holds
  } files[] = {
      {"application names of one entity's extended data",
       Entities(
           kHead15, [](int i) { return "1001\nAPP" + to_string(i) + "\n1000\nx\n"; },
           "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n"),
       "\nAPP19999\r\n1000\r\nx\r\n"},
      {"classes",
       std::string(kHead15) + "  0\nSECTION\n  2\nCLASSES\n" +
           [] {
             std::string s;
             // As many as class numbers (500 on, 16-bit) allow, nearly.
             for (int i = 0; i < 30000; ++i)
               s += "  0\nCLASS\n  1\nKIND" + to_string(i) + "\n  2\nAcDbKind" + to_string(i) +
                    "\n  3\nApp\n 90\n0\n280\n0\n281\n0\n";
             return s;
           }() +
           "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n",
       "\nKIND29999\r\n2\r\nAcDbKind29999\r\n"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = Path("names.dxf"), out = Path("saved.dxf");
    std::ofstream(path, std::ios::binary) << f.bytes;
    const int32_t n = CDBStartFileReading(path.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(CDBEndOperation(n), 0);
    // Under the sanitizers 0.02 s each; the walks took 2.7 s (applications)
    // and 1.2 s (classes).
    EXPECT_LT(seconds, 0.4);
    std::ifstream in(out, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find(f.last), std::string::npos);
  }
}

// Lookups by handle through the interface answer from the tables' handle
// indexes: a caller that looks every layer and block up by its handle, or
// walks extended data that names 20,000 applications and layers, took a
// walk per lookup (under the sanitizers 1.2 to 1.4 s for each of the five
// kinds below; now a hundredth of a second in all).
TEST_F(DxfManyNames, TwentyThousandRecordsAreLookedUpByHandleInLinearTime) {
  using std::to_string;
  std::string s = std::string(kHead12) + "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n0\n";
  for (int i = 0; i < kNames; ++i) s += "  0\nLAYER\n  2\nL" + to_string(i) + "\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n";
  s += "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n";
  for (int i = 0; i < kNames; ++i)
    s += "  0\nBLOCK\n  8\n0\n  2\nB" + to_string(i) + "\n 70\n0\n 10\n0\n 20\n0\n  0\nENDBLK\n  8\n0\n";
  s += "  0\nENDSEC\n";
  s += Entities("", [](int i) { return "1001\nAPP" + to_string(i) + "\n1003\nL" + to_string(i) + "\n"; },
                "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n");
  const std::string path = Path("handles.dxf");
  std::ofstream(path, std::ios::binary) << s;
  const int32_t n = CDBStartFileReading(path.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  std::vector<RWE_HANDLE> layers, blocks;
  std::vector<std::string> layerNames, blockNames;
  for (int32_t i = 0; i < CDBLayerTableCount(n); ++i) {
    RWE_LAYER_TBL l{};
    ASSERT_EQ(CDBLayerTableGet(n, i, &l), 0);
    layers.push_back(*l.handle);
    layerNames.push_back(l.name);
  }
  for (int32_t i = 0; i < CDBBlockTableCount(n); ++i) {
    RWE_BLOCK_ENTRY b{};
    ASSERT_EQ(CDBBlockTableGet(n, i, &b), 0);
    blocks.push_back(*b.handle);
    blockNames.push_back(b.name);
  }
  ASSERT_EQ(layers.size(), size_t(kNames + 1));
  ASSERT_EQ(blocks.size(), size_t(kNames));
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < layers.size(); ++i) {
    RWE_LAYER_TBL l{};
    ASSERT_EQ(CDBGetLayerTable(n, &layers[i], &l), 0);
    ASSERT_EQ(l.name, layerNames[i]);
    // (Layer "0", made for the blocks that name it, has a handle within
    // the blocks' range, which decides first.)
    if (i == size_t(kNames)) continue;
    CDBGetTableIndex(n, &layers[i]);
    ASSERT_EQ(CDBGetLastError(), int32_t(i));
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    RWE_BLOCK_ENTRY b{};
    ASSERT_EQ(CDBGetBlockTable(n, &blocks[i], &b), 0);
    ASSERT_EQ(b.name, blockNames[i]);
    int32_t entities = -1;
    ASSERT_EQ(CDBEntityCount(n, &blocks[i], &entities), 0);
    ASSERT_EQ(entities, 0);
  }
  RWE_HANDLE* model = nullptr;
  ASSERT_EQ(CDBBlockTableFindHandle(n, "*MODEL_SPACE", &model), 0);
  RWE_HANDLE* line = nullptr;
  ASSERT_EQ(CDBFirstEntity(n, model, &line), 0);
  RWE_EED app{};
  int apps = 0, layerItems = 0;
  for (int32_t r = CDBGetFirstEedAppid(n, &app); r == 0; r = CDBGetNextEedAppid(n, &app), ++apps) {
    ASSERT_EQ(std::string(app.value.text), "APP" + to_string(apps));
    RWE_EED item{};
    // Every application's layer item of a tenth of them (each names its own layer).
    if (apps % 10) continue;
    ASSERT_EQ(CDBGetFirstEedData(n, &item), 0);
    ASSERT_EQ(item.code, RWE_EED_LAYER);
    ++layerItems;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(apps, kNames);
  EXPECT_EQ(layerItems, kNames / 10);
  EXPECT_LT(seconds, 2.0);
  EXPECT_EQ(CDBEndOperation(n), 0);
}

}  // namespace
