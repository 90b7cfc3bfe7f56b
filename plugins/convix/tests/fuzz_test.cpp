// The readers of outside bytes under mutation: every seed of the corpora
// and a fixed run of mutants of them, read into a project.
#include "plugins/convix/fuzz.h"
#include "plugins/convix/tests/convixfixture.h"
#include "tools/fuzz/fuzz.h"

namespace convixtest {
namespace {

class Fuzz : public ConvixTest {};

TEST_F(Fuzz, CorporaReadWithoutFault) {
  const std::string root = CONVIX_CORPUS;
  EXPECT_EQ(fuzz::CheckCorpora(root, {{"dxf", convixfuzz::FuzzDxf, 400}, {"maps", convixfuzz::FuzzMaps, 150},
                                          {"layertables", convixfuzz::FuzzLayerTables, 150},
                                          {"dwgtexts", convixfuzz::FuzzDwgTexts, 300},
                                          {"dwg", convixfuzz::FuzzDwg, 150}}), "");
  // The reads went into the plan and left the state as they found it.
  EXPECT_FALSE(CVX_Running());
  EXPECT_GT(CLI_CountLayer(plan_), 0);
}

}  // namespace
}  // namespace convixtest
