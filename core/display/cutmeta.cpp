// The picture of a cut or copied rectangle on the clipboard: the whole prims
// taken and the pieces cut out of crossing prims (which then live only in
// the copy buffer), painted through the window's metafile mode into a
// memory metafile framed by the rectangle, handed over as CF_METAFILEPICT.
// Filled prims go first, under the outlines and the pieces.
#include <algorithm>
#include <cstdlib>

#include "core/classlib/app.h"
#include "core/classlib/gdi.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "platform/windows.h"

LONG CAD_FileData::CopyRectMetafile(const std::vector<CAD_PrimPair>& pairs, double x1, double y1, double x2,
                                    double y2) {
  CAD_WindowData* w = CurWindow;
  if (pairs.empty() || !w) return -1;
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const int view[4] = {static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX), static_cast<int>(maxY)};
  HDC dc = CreateMetaFileA(nullptr);
  if (!dc) return -1;
  FileWindowList.SetCurGdi(&Print);
  Print.DC(dc);
  Print.BackMode(BackMode.Transparent());
  w->StartMetaFile();
  int dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
  w->WorldToScreen(minX, minY, &dx1, &dy1, 0);
  w->WorldToScreen(maxX, maxY, &dx2, &dy2, 0);
  // Tenths of a millimetre on the paper, y up: the picture's y axis points
  // up, its origin is the rectangle's upper left corner.
  SetWindowExtEx(dc, dx2 - dx1, dy1 - dy2, nullptr);
  SetWindowOrgEx(dc, dx1, dy2, nullptr);
  LONG drawIndex = w->GetDrawLayerIdx();
  CAD_LayerRec drawLayer;
  w->GetLayer(&drawLayer, drawIndex);
  w->SetWorkLayer(drawIndex);
  const double B = drawLayer.Scale;
  for (int pass = 0; pass < 2; ++pass) {
    int16_t lastLayer = -1;
    double A = B;
    for (const CAD_PrimPair& pair : pairs) {
      if (pass == 0 && pair.Piece >= 0) continue;
      CAD_PrimRec p;
      CAD_PrimExtRec e;
      if (!cad::Get(m_prims, pair.Prim, p) || !cad::Get(m_primExts, pair.Prim, e)) continue;
      if (p.Layer != lastLayer) {
        CAD_LayerRec rec;
        if (w->GetLayer(&rec, p.Layer) == 0) {
          SetLayerTransform(&drawLayer, &rec);
          A = rec.Scale;
        }
        lastLayer = p.Layer;
      }
      if (pair.Piece >= 0) {
        CopyBuffer.PaintPrim(pair.Piece, A, B, 0, 1);
      } else if (IsPrimRectOverlap(&p, view[0], view[1], view[2], view[3])) {
        DrawPrim(&p, &e, view, A, B, 0, pass == 0 ? 2 : 1, 1);
      }
    }
  }
  w->EndMetaFile();
  HMETAFILE mf = CloseMetaFile(dc);
  Print.DC(nullptr);
  FileWindowList.SetCurGdi(&Gdi);
  if (!mf) return -1;
  // The picture record; every step is checked, and on failure nothing of
  // it stays behind.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
  METAFILEPICT* pict = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
  if (!pict) {
    if (block) GlobalFree(block);
    DeleteMetaFile(mf);
    return -1;
  }
  pict->mm = MM_ISOTROPIC;
  pict->xExt = dx2 - dx1;
  pict->yExt = std::abs(dy2 - dy1);
  pict->hMF = mf;
  GlobalUnlock(block);
  if (!OpenClipboard(App.Hwnd())) {
    GlobalFree(block);
    DeleteMetaFile(mf);
    return -1;
  }
  EmptyClipboard();
  bool set = SetClipboardData(CF_METAFILEPICT, block) != nullptr;
  CloseClipboard();
  if (!set) {
    GlobalFree(block);
    DeleteMetaFile(mf);
    return -1;
  }
  return 0;
}
