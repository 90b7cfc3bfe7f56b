// GDI32 stand-in: the functions. Device contexts rasterise into memory
// bitmaps; nothing here needs a display.
#pragma once

#include "platform/gdi/gdidefs.h"

// ---- device contexts ----
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
DWORD GetObjectType(HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int Escape(HDC dc, int escape, int inSize, LPCSTR in, LPVOID out);

// ---- objects ----
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
int GetObjectA(HGDIOBJ obj, int size, LPVOID out);
#define GetObject GetObjectA
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC dc, LPPOINT org);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors);

// ---- state ----
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetArcDirection(HDC dc, int dir);
int GetArcDirection(HDC dc);
COLORREF GetNearestColor(HDC dc, COLORREF color);

// ---- coordinates ----
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT org);
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL GetWindowExtEx(HDC dc, LPSIZE ext);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT org);
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL GetViewportExtEx(HDC dc, LPSIZE ext);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL ScaleWindowExtEx(HDC dc, int xn, int xd, int yn, int yd, LPSIZE old);
BOOL ScaleViewportExtEx(HDC dc, int xn, int xd, int yn, int yd, LPSIZE old);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);

// ---- regions and clipping ----
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, LPRECT rect);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC dc, HRGN rgn);
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int GetClipBox(HDC dc, LPRECT rect);
int GetClipRgn(HDC dc, HRGN rgn);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- palettes ----
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

// ---- lines and shapes ----
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT pos);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// ---- bit blocks ----
BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL PlgBlt(HDC dest, const POINT* points, HDC src, int xs, int ys, int w, int h, HBITMAP mask, int xm, int ym);
BOOL MaskBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, HBITMAP mask, int xm, int ym, DWORD rop);

// ---- bitmaps and DIBs ----
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines, const void* bits,
                      const BITMAPINFO* info, UINT usage);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);

// ---- fonts and text ----
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
#define GetTextMetrics GetTextMetricsA
int GetTextFaceA(HDC dc, int size, LPSTR face);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int count, int tabs, const INT* tabStops, int tabOrigin);
DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabs, const INT* tabStops);
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
int DrawTextExA(HDC dc, LPSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params);
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM param);
int EnumFontFamiliesExA(HDC dc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM param, DWORD flags);
int EnumFontsA(HDC dc, LPCSTR face, FONTENUMPROCA proc, LPARAM param);
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define TabbedTextOut TabbedTextOutA
#define EnumFontFamilies EnumFontFamiliesA

// ---- Tekuma's own platform functions (no Win32 counterpart) ----
// The size of the headless screen (1920 x 1080 unless a test sets another).
void TekumaSetScreenSize(int width, int height);
SIZE TekumaGetScreenSize();
// The bitmap that a device context draws into (null for information contexts).
HBITMAP TekumaGetDCBitmap(HDC dc);
// Writes what a device context (its selected bitmap) or a bitmap holds as a
// PNG file; the path is UTF-8. TRUE when the file was written whole.
BOOL TekumaSavePng(HGDIOBJ dcOrBitmap, const char* utf8Path);
// Makes a device context that draws into a given bitmap (for window painting:
// the window layer owns the bitmap and the origin of the client area in it).
HDC TekumaCreateBitmapDC(HBITMAP target, int originX, int originY, const RECT* clip);
// The memory of a 32-bit bitmap (0x00RRGGBB words, the top row first, rows
// *stride bytes apart), for the presenter that copies surfaces to a screen;
// null for a bitmap of another depth.
const uint32_t* TekumaBitmapPixels(HBITMAP bitmap, int* width, int* height, ptrdiff_t* stride);
// Every byte of a bitmap's pixels set to 0, as a new compatible bitmap's are:
// for pixels taken again in place of new ones. FALSE for no bitmap.
BOOL TekumaClearBitmap(HBITMAP bitmap);
// A full paint's device calls drawn by the device worker thread while the
// caller goes on (see platform/gdi/deferred.cpp): TRUE when the context now
// defers; FALSE when it draws call by call (one processor, the environment
// variable TEKUMA_PAINT_THREADS=1, a context that records or prints, another
// deferred paint running). The end waits until every call is drawn; the
// pixels are then those of a paint drawn call by call.
BOOL TekumaBeginDeferredPaint(HDC dc);
// MoveToEx(dc, x0, y0, nullptr) and LineTo(dc, x1, y1) in one call: the
// same pixels, position and records, with the context looked up once and,
// in a deferred paint, one entry for the worker.
BOOL TekumaMoveLine(HDC dc, int x0, int y0, int x1, int y1);
// Polyline(dc, {(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)}, 5) as
// one call: the same pixels and records, the context looked up once (the
// paint's boxes drawn in place of texts too small to draw).
BOOL TekumaUprightBox(HDC dc, int x0, int y0, int x1, int y1);
// An outline ellipse: SelectObject of the null brush, Ellipse and the brush
// selected back, as one call, with the same pixels, selections and records
// (a paint's circles are drawn so, one in ten of its prims).
BOOL TekumaHollowEllipse(HDC dc, int left, int top, int right, int bottom);
void TekumaEndDeferredPaint(HDC dc);
// Whether a deferred paint runs on the context.
BOOL TekumaDeferring(HDC dc);
// A plain copy of a rectangle of a bitmap's pixels (at xs, ys) to a
// context, made beside a deferred paint that draws into the bitmap, for a
// part of it that paint does not draw in (its clip lies elsewhere), which
// the caller vouches for: the device worker copies rows whenever it has no
// calls to draw, and TekumaFinishCopyBeside copies the rest and waits for
// the rows the worker holds (without a worker the copy is made at once).
// Until then the caller draws neither into that part of the bitmap nor on
// the context. FALSE, and nothing copied, when the context draws into the
// bitmap itself, records, scales, or either side is not of 32-bit pixels.
BOOL TekumaStartCopyBeside(HDC to, int x, int y, int w, int h, HBITMAP from, int xs, int ys);
void TekumaFinishCopyBeside();
// Whether the next full paint should hand its calls to the device worker:
// false with one processor, and for a few paints after one whose two
// threads together ran no longer than it lasted (the worker's processor
// taken by other work). Each call counts as one paint.
BOOL TekumaDeferralPays();

// ---- Windows metafiles ----
// A recording context: every drawing and state call on it becomes a record.
// With a file name the metafile is written to that file by CloseMetaFile.
HDC CreateMetaFileA(LPCSTR file);
#define CreateMetaFile CreateMetaFileA
// Ends a recording; null when the context records nothing or the file could
// not be written. The context is gone either way.
HMETAFILE CloseMetaFile(HDC dc);
BOOL DeleteMetaFile(HMETAFILE metafile);
// A copy in memory (file null) or written to a file (and read back from it).
HMETAFILE CopyMetaFileA(HMETAFILE metafile, LPCSTR file);
#define CopyMetaFile CopyMetaFileA
// Reads a plain Windows metafile file; null when it cannot be read or is
// damaged (every record is checked before the handle is made).
HMETAFILE GetMetaFileA(LPCSTR file);
#define GetMetaFile GetMetaFileA
// The metafile's bytes: with buffer null the size needed; else the bytes
// copied (0 when the buffer is too small).
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer);
// A metafile from bytes, checked whole; null for a damaged one.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
// Plays every record into the context; FALSE when a record is damaged (the
// records before it are drawn). Objects the metafile made are deleted and the
// context's pen, brush and font are selected again at the end.
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);

// ---- resources ----
// A bitmap resource of a module as a bitmap compatible with the screen; null
// when the module holds none of that name or its bytes are damaged.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
#define LoadBitmap LoadBitmapA
