#include "core/display/keptpicture.h"

#include "core/classlib/gdi.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/display/damage.h"

namespace paintarea {

std::map<HWND, KeptPicture>& KeptPictures() {
  static auto* kept = new std::map<HWND, KeptPicture>;
  return *kept;
}

KeptView& KeptViews() {
  static KeptView views;
  return views;
}

void NoteDrawnBeside(const CAD_WindowData& w) {
  const HWND view = KeptViews().of ? KeptViews().of(w.GetWindowId()) : nullptr;
  auto it = view ? KeptPictures().find(view) : KeptPictures().end();
  if (it != KeptPictures().end()) it->second.beside = true;
}

bool RestoreFromKept(const CAD_WindowData& w, HDC to, const RECT& area) {
  const KeptView& views = KeptViews();
  const HWND view = views.of ? views.of(w.GetWindowId()) : nullptr;
  if (!view) return false;
  auto it = KeptPictures().find(view);
  if (it == KeptPictures().end()) return false;
  const KeptPicture& kept = it->second;
  RECT r;
  if (!GetClientRect(view, &r) || !kept.Shows(w, r.right, r.bottom) || kept.moved || kept.beside || kept.ShowsScaled(w))
    return false;
  kept.CopyTo(to, area);
  if (views.overlayAgain) views.overlayAgain(view, to, area);
  return true;
}

void PaintDamage(HWND view, bool hideFigures, const DamagePainter& painter) {
  if (!CurWindow || !CurFile) return;
  RECT area;
  const Damage d = Changed(*CurWindow, *CurFile, &area);
  C_GDI* const previous = CurGdi;
  if (hideFigures) painter.figuresOff();
  if (d != Damage::kNone) {
    // The markers go as well: the part painted again would lose them while
    // the rest kept them. The next show draws them all again.
    painter.markersOff();
    RECT r;
    GetClientRect(view, &r);
    HDC hdc = GetDC(view);
    if (hdc) {
      KeptPicture& kept = KeptPictures()[view];
      if (kept.Shows(*CurWindow, r.right, r.bottom) && !kept.moved) {
        kept.PaintIn(area, [&](HDC into, const RECT& part) { painter.picture(into, r, part); });
        kept.CopyTo(hdc, area);
      } else {
        // The view is waiting for a paint of its own: the kept picture is
        // no longer what it shows.
        kept.valid = false;
        painter.picture(hdc, r, area);
      }
      painter.overlay(hdc, r, area);
      ReleaseDC(view, hdc);
    }
  }
  FileWindowList.SetCurGdi(previous);
}

}  // namespace paintarea
