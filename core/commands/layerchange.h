// The change of elements to the drawing layer (id 237): prims collected by
// single picks or rectangles (a prim of an object brings its whole object)
// are moved onto the window's drawing layer by the finish button, as
// modified copies in one undo step.
#pragma once

#include <unordered_set>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

struct CAD_LayerChangeEntry {
  LONG Prim;
  LONG Object;  // -1 for a prim taken on its own
  LONG Pick;    // the pick that took it
};

class CAD_LayerChangeComClass : public CAD_DrawComClass {
 public:
  static constexpr int kEntries = 20000;

  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  int Term() override;

  int m_count = 0;
  CAD_LayerChangeEntry* m_entries = nullptr;  // in command memory
  int m_pick = 0;
  int m_mode = 0;    // 1 rectangles, 0 single picks; kept from run to run
  int m_corner = 0;  // the first corner of a rectangle is given
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;

 private:
  // The prims and objects of the first m_count entries, so that a
  // rectangle over thousands of prims takes each in constant time.
  std::unordered_set<LONG> m_listed, m_listedObjects;
  void Relist();
  void SetMode(int mode);
  bool Listed(LONG prim) const;
  bool ObjectListed(LONG object) const;
  // Enters the candidates; false when the list became full.
  bool Take(const LONG* prims, int n);
};

// The shortcut menu of the collecting editing commands: 5000 "取り消し", a
// separator, 5001 "要素選択" and 5002 "矩形選択"; F9 switches between the
// picks and the rectangles.
enum : int { kCollectRestart = 5000, kCollectPicks = 5001, kCollectRects = 5002, kCollectToggle = 1365 };
void EDT_CollectingMenu();

extern CAD_LayerChangeComClass ElemLayerCom;
