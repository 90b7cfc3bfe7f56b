// A person draws building elements from the "建築作図" menu of the main
// window: a wall by its two points and a square column by one click, each
// an element object of its type with its size texts.
#include <gtest/gtest.h>

#include <string>

#include "core/api/objects.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "host/tests/x11/session.h"

namespace {

using namespace x11app;

// The type name and one system attribute of the object that owns the
// drawing's last live prim.
struct LastElement {
  std::string type, attr;
};
LastElement Last(const char* attrName) {
  LastElement out;
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  if (!f) return out;
  FileWindowList.SetCurFile(doc->m_fileId);
  LONG object = -1;
  for (LONG i = 0; i < f->CountPrim(); ++i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) object = f->PrimAt(i)->Owner;
  if (object <= 0 || CLI_SetCurObject(object) != 0) return out;
  char name[256] = {};
  if (CLI_GetObjectTypeName(CLI_GetCurObjectType(), name) == 0) out.type = name;
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (CLI_GetObjectSystemAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == attrName) out.attr = a[k].Value;
  return out;
}

void DrawsElements(Session& s) {
  ASSERT_TRUE(APP_IsCommandBuilt(505));
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{120, 300}, {420, 300}}));
  LastElement wall = Last("壁厚");
  EXPECT_EQ(wall.type, "TKMD:壁（平面）");
  EXPECT_EQ(wall.attr, "100");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"角柱（個別）"}, {{300, 150}}));
  LastElement column = Last("Ｘ方向寸法");
  EXPECT_EQ(column.type, "TKMD:角柱（平面）");
  EXPECT_EQ(column.attr, "500");
}

TEST(X11Elements, APersonDrawsAWallAndAColumnFromTheBuildingMenu) { InChild("elements", false, DrawsElements); }

}  // namespace
