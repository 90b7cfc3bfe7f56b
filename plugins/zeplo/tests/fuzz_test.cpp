// The readers' corpora replayed and mutated under the sanitizers.
#include "plugins/zeplo/fuzz.h"
#include "plugins/zeplo/tests/zeplofixture.h"
#include "tools/fuzz/fuzz.h"

namespace zeplotest {
namespace {

class Fuzz : public ZeploTest {};

TEST_F(Fuzz, CorporaReadWithoutFault) {
  CLI_PlanStruct plan{};
  std::strcpy(plan.Name, "fuzz");
  ASSERT_EQ(CLI_SetCurPlan(CLI_InsertPlan(&plan, -1)), 0);
  EXPECT_EQ(fuzz::CheckCorpora(ZEPLO_CORPUS,
                               {{"zeplo", zeplofuzz::FuzzZeplo, 300}, {"settings", zeplofuzz::FuzzSettings, 200}}),
            "");
}

}  // namespace
}  // namespace zeplotest
