// A block's own editing of its entities: what is added stands before its
// ENDBLK, and removal and replacement are its list's.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "exchange/r12/r12blocks.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12entities.h"

namespace {

// The caller owns the entity this makes until a block takes it over. The record is cleared before
// CopyIn reads it, so each text pointer in it is null and each number zero, except the type set
// here.
CR12Entity* Make(CR12Drawing* d, int type) {
  CDB_ENTITY r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.common.type = int16_t(type);
  CR12Entity* e = KDW_NewR12EntityByType(d, type);
  e->CopyIn(&r);
  return e;
}

TEST(R12BlockEdit, EntitiesGoBeforeTheEndblkAndAnEmptyBlockTakesNone) {
  auto drawing = std::make_unique<CR12Drawing>(nullptr, 0);
  CR12Block block(drawing.get());
  std::unique_ptr<CR12Entity> refused(Make(drawing.get(), CDB_LINE));
  // An empty block has no last entity to insert before, so the call answers -2 and leaves the
  // entity with the caller, which is why a unique_ptr holds it.
  EXPECT_EQ(block.InsertBeforeLast(refused.get()), -2);
  EXPECT_EQ(block.Entities()->Count(), 0);

  block.Append(Make(drawing.get(), CDB_LINE));
  block.Append(Make(drawing.get(), CDB_ENDBLK));
  CR12Entity* circle = Make(drawing.get(), CDB_CIRCLE);
  EXPECT_EQ(block.InsertBeforeLast(circle), 1);
  ASSERT_EQ(block.Entities()->Count(), 3);
  EXPECT_EQ(block.Entities()->GetAt(1), circle);
  EXPECT_EQ(block.Entities()->GetAt(2)->GetType(), CDB_ENDBLK);

  CR12Entity* point = Make(drawing.get(), CDB_POINT);
  EXPECT_EQ(block.ReplaceAt(0, point), 1);
  EXPECT_EQ(block.Entities()->GetAt(0), point);
  std::unique_ptr<CR12Entity> outside(Make(drawing.get(), CDB_POINT));
  EXPECT_EQ(block.ReplaceAt(7, outside.get()), 0);

  // RemoveAt hands the entity over to the caller. The list is point, circle, ENDBLK at this step,
  // then point, ENDBLK, and after RemoveCurrent the ENDBLK alone.
  std::unique_ptr<CR12Entity> gone(block.RemoveAt(1));
  EXPECT_EQ(gone.get(), circle);
  EXPECT_EQ(block.RemoveAt(9), nullptr);
  block.Entities()->SetCurrent(0);
  std::unique_ptr<CR12Entity> current(block.RemoveCurrent());
  EXPECT_EQ(current.get(), point);
  ASSERT_EQ(block.Entities()->Count(), 1);
  EXPECT_EQ(block.Entities()->GetAt(0)->GetType(), CDB_ENDBLK);
}

}  // namespace
