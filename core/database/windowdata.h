// One drawing window onto a project: the plan shown, the window's own copies
// of the project's layer and plan-layer records with this window's modes,
// the drawing layer through which input is taken and the work layer through
// which coordinates are converted, zoom, offset, previous and stored views,
// client size, colours and settings taken from the settings object, the
// cache of what was last selected into the device, grids and markers, print
// and metafile state, and the prims found inside the view at the last paint.
//
// Coordinates: world coordinates are a prim's stored values in the units of
// its layer; paper coordinates are millimetres from the sheet's centre
// (world / layer scale + layer origin); device coordinates are pixels of the
// client area, y downwards, or 0.1 mm units, y upwards, while printing.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/classlib/containers.h"
#include "core/database/records.h"
#include "core/database/planplaces.h"
#include "platform/base/wintypes.h"

class CAD_FileData;
class C_FONT;

// ----- Grid and markers -----
// The records of a window's local grids and markers, laid out as the
// window keeps them (102 and 90 bytes).
#pragma pack(push, 1)
struct CAD_GridPoint {
  int32_t Code;
  double X;
  double Y;
};
struct CAD_LocalGridRec {
  char Kind;  // 0 erased, 1 lines, 2..13 a figure at every point, 14+ outline
  char Pick;
  CAD_GridPoint Pitch;
  CAD_GridPoint First;
  CAD_GridPoint Second;
  CAD_GridPoint Min;
  CAD_GridPoint Max;
};
struct CAD_MarkerRec {
  char Kind;  // 0 erased, 2..13 a figure, 14 a text
  char Pick;
  double X;
  double Y;
  double Size;
  char Text[49];
  char Pad;
  int32_t Style;
  int16_t ColorId;
  double Angle;
};
#pragma pack(pop)
static_assert(sizeof(CAD_LocalGridRec) == 102, "local grid record");
static_assert(sizeof(CAD_MarkerRec) == 90, "marker record");
// The alignment of a marker's text when none is given: centred on its point
// across and up and down (text alignment bits 0x02 centre, 0x20 middle).
constexpr LONG CAD_MARKER_TEXT_ALIGN = 0x02 | 0x20;
// ----- end of grid and markers -----

// Sizes of the grid and marker records the window keeps.
constexpr unsigned kLocalGridRecSize = 102;
constexpr unsigned kMarkerRecSize = 90;
// One bit per prim index for the visibility of the last full paint.
constexpr unsigned kVisibilityBytes = 50000;

// Device coordinates that painting keeps to: lines are clipped against the
// view before conversion, and marks, device circles and text lines beyond
// this are not drawn (metafile records carry 16-bit coordinates).
constexpr int kDeviceLimit = 32000;
inline bool CAD_InDeviceRange(int x, int y) {
  return x >= -kDeviceLimit && x <= kDeviceLimit && y >= -kDeviceLimit && y <= kDeviceLimit;
}

// Switches shared by every window.
struct CAD_DisplaySwitches {
  // Non-zero: the full paint draws paper frame and grid underneath the prims.
  LONG m_gridDispMode = 1;
  // Non-zero: external objects are painted before the prims.
  LONG m_externalDispMode = 1;
  // Half length in pixels of the short cross cursor.
  LONG m_cursorLength = 20;
  // The highlight switches are CAD_HighlightSelect and CAD_HighlightSolid,
  // which the database's paint passes read too.
  // Limits of the device units per millimetre used for text sizes.
  LONG m_textMaxRatioOn = 0;
  double m_textMaxRatio = 0.0;
  LONG m_textMinRatioOn = 0;
  double m_textMinRatio = 0.0;
  // Copied into each window when it is initialised; the settings file's
  // "WysiwygMode" and "WysiwygLevel" set them.
  LONG m_wysiwygMode = 1;
  LONG m_wysiwygLevel = 0;
};
extern CAD_DisplaySwitches DisplaySwitches;

// One stored view: zoom factor and offsets.
struct CAD_ViewState {
  double zoom;
  double offsetX;
  double offsetY;
};

// ----- Style records from elsewhere -----
// Where the window's pen, brush, font and pattern selection finds its
// records when they do not come from a project (the copy buffer keeps the
// styles of what it holds by its own ids). Each answers 0 and fills out, or
// -1 when it has no record of that id.
class CAD_StyleSource {
 public:
  virtual ~CAD_StyleSource() = default;
  virtual LONG GetLStyle(int16_t id, CAD_LStyleStruct* out) = 0;
  virtual LONG GetColor(int16_t id, CAD_ColorStruct* out) = 0;
  virtual LONG GetFont(int16_t id, CAD_FontStruct* out) = 0;
  virtual LONG GetPattern(int16_t id, CAD_PatternStruct* out) = 0;
};

class C_GDI;

class CAD_WindowData {
 public:
  CAD_WindowData();
  ~CAD_WindowData();
  CAD_WindowData(const CAD_WindowData&) = delete;
  CAD_WindowData& operator=(const CAD_WindowData&) = delete;

  // ----- Life cycle -----
  void Init();
  void Release();
  LONG GetFileId() const { return m_fileId; }
  // The project the record shows; nothing else changes with it.
  void SetFileId(LONG fileId) { m_fileId = fileId; }
  LONG GetWindowId() const { return m_windowId; }
  LONG GetWindowNo() const { return m_windowNo; }

  // ----- Settings -----
  void SetZoomStep(double step) { m_zoomStep = step; }
  void SetScrollStep(double step) { m_scrollStep = step; }
  void SetPickPixels(int pixels) { m_pickMargin = pixels; }
  LONG GetPickPixels() const { return m_pickMargin; }
  void SetDrawXorColor(COLORREF c) { m_drawXorColor = c; }
  void SetEditXorColor(COLORREF c) { m_editXorColor = c; }
  void SetGridLineColor(COLORREF c) { m_gridLineColor = c; }
  void SetRubberXorColor(COLORREF c) { m_rubberXorColor = c; }
  void SetHighlightColor(LONG id) { m_highlightColorId = id; }
  void SetBackColor(LONG id) { m_backColorId = id; }
  LONG GetBackColor() const { return m_backColorId; }
  void SetMarkerColor(int16_t id) { m_markerColorId = id; }
  void SetCursorType(char type) { m_cursorType = type; }
  void SetPrintTextAngle(LONG v) { m_printTextAngle = v; }
  LONG GetPrintTextAngle() const { return m_printTextAngle; }
  void SetPrintCircleMode(LONG v) { m_printCircleMode = v; }
  LONG GetPrintCircleMode() const { return m_printCircleMode; }
  void SetCircleDivide(uint16_t n) { m_circleDivCount = static_cast<int16_t>(n); }
  int16_t GetCircleDivide() const { return m_circleDivCount; }
  void SetPointPrint(LONG v) { m_pointMarkMode = v; }
  void SetPointType(LONG v) { m_pointMarkShape = v; }
  LONG GetPointType() const { return m_pointMarkShape; }
  void SetPointSize(double v) { m_pointMarkSize = v; }
  double GetPointSize() const { return m_pointMarkSize; }
  void SetZoomMax(double v) { m_zoomMax = v; }
  void SetZoomMin(double v) { m_zoomMin = v; }
  void SetWysiwygMode(LONG v) { m_wysiwygMode = v; }
  LONG GetWysiwygMode() const { return m_wysiwygMode; }
  void SetWysiwygLevel(LONG v) { m_wysiwygLevel = v; }
  LONG GetWysiwygLevel() const { return m_wysiwygLevel; }
  // Also makes the visibility bits stale.
  void SetHiddenMode(LONG mode);
  LONG GetHiddenMode() const { return m_hiddenMode; }
  // The zoom factor.
  double GetZoomRate() const { return m_zoom; }
  double GetDrawAngle() const { return m_drawAngle; }
  void StartRecord() { m_recordMode = 1; }
  void EndRecord() { m_recordMode = 0; }
  // Reads every setting the window takes from the settings object again
  // (colours, steps, cursor, print text and circle modes, point marks).
  void ApplySettings();

  // ----- Plans and plan-layer entries -----
  LONG SetCurPlan(int16_t planId);
  int16_t GetCurPlan() const { return m_curPlan; }
  LONG CountPlanLayerAll() const { return m_planLayers.Count(); }
  LONG CountPlanLayer(int16_t planId);
  LONG GetPlanLayerAt(CAD_PlanLayer* out, LONG index);
  LONG GetPlanLayer(int16_t planId, CAD_PlanLayer* out, LONG n);
  LONG SetPlanLayer(int16_t planId, const CAD_PlanLayer* entry, LONG n);
  LONG SetDrawPLayer(int16_t planId, LONG n);
  LONG SetPLayerMode(int16_t planId, LONG n, char mode);
  LONG GetPLayerMode(int16_t planId, LONG n);
  // Rebuilds the entries from the current project (afresh: with the
  // project's modes; else modes of entries the window knew are kept).
  LONG UpdatePlanLayers(int afresh);

  // ----- Layers of the window -----
  // Copies a layer; index -2 is the mode-1 layer; -1 outside the list.
  LONG GetLayer(CAD_LayerRec* out, LONG index);
  // The record GetLayer copies out, read in place; null where it answers -1.
  const CAD_LayerRec* LayerRec(LONG index);
  // Overwrites a layer and the drawing-layer or work-layer copy that is it.
  LONG SetLayer(const CAD_LayerRec* layer, LONG index);
  LONG CountLayer() const { return m_layers.Count(); }
  // Takes the current project's layers (afresh: with the project's modes;
  // else the window's modes, scales, sizes and orders of layers it knew).
  LONG UpdateLayers(int afresh);
  // The same from a given project.
  LONG UpdateLayers(CAD_FileData* file, int afresh);
  // Called after a full refresh of the lists from the project (UpdateLayers,
  // UpdatePlanLayers, then SetCurPlan of the window's plan succeeding): the
  // lists are in step with the project until either side changes them.
  void MarkLayersInStep(CAD_FileData* file);
  // The project's last layer and last plan-layer entry, just added to it at
  // layer revision `before` + the two additions, taken into the lists just
  // as a full refresh would leave them, without walking the other layers:
  // 0; -1 when the lists were not in step (nothing is changed then, and the
  // caller refreshes them whole).
  LONG AppendNewLayer(CAD_FileData* file, uint64_t before);
  LONG SetDrawLayer(LONG index);
  // The first layer of the drawing mode (-1: none).
  LONG FindDrawLayer();
  LONG GetDrawLayer();
  LONG GetDrawLayerIdx() const { return m_drawLayerIdx; }
  const CAD_LayerRec& DrawLayer() const { return m_drawLayer; }
  LONG GetLayerMode(LONG index);
  double GetLayerScale(LONG index);
  LONG SetWorkLayer(LONG index);
  LONG GetWorkLayerIdx() const { return m_workLayerIdx; }
  const CAD_LayerRec& WorkLayer() const { return m_workLayer; }
  LONG GetWorkLayerMode() const;
  double GetWorkLayerScale() const;
  double GetWorkLayerOriginX() const;
  double GetWorkLayerOriginY() const;
  double GetWorkLayerRatio() const;
  LONG SaveLayerState();
  LONG RestoreLayerState();

  // ----- View transform -----
  // Stores the client size and centre and recomputes the device units per
  // millimetre of every layer.
  void SetDrawSize(int width, int height);
  // Device units per paper millimetre of the drawing layer at this zoom.
  double GetDisplayRatio() const { return m_drawLayer.DisplayRatio; }
  void WorldToScreen(double x, double y, int* sx, int* sy, int rotate);
  void ScreenToWorld(int x, int y, double* wx, double* wy);
  int LengthToDevice(double length);
  int TextLengthToDevice(double length);
  int PaperLengthToDevice(double mm);
  int TextPaperLengthToDevice(double mm);
  double DeviceLengthToWorld(int length);
  double AddDrawAngle(double angle);
  // Pick margin in world units of the drawing layer; 0.0 without a work layer.
  double GetPickMargin() const;
  // The world rectangle the window shows (lower left, upper right), kept in
  // the record and answered truncated. A window that was never sized keeps
  // the rectangle given to SetViewRect (the whole plane at first).
  void GetViewRect(int* x1, int* y1, int* x2, int* y2);
  void SetViewRect(int xmin, int ymin, int xmax, int ymax);
  void SetDrawAngle(double angle);
  void RoundPoint(double* x, double* y);
  void SetViewState(LONG valid) { m_visibilityValid = valid; }
  LONG GetViewState() const { return m_visibilityValid; }

  // ----- Zoom -----
  int ZoomIn();
  int ZoomOut();
  int ZoomInBy(double step);
  int ZoomOutBy(double step);
  int ZoomRect(double x1, double y1, double x2, double y2);
  void ZoomData();
  int ZoomWindow(double x, double y, double factor);
  int ZoomWindow2(double x, double y, double factor);
  void CenterWindow(double x, double y);
  void ZoomReset();
  void SwapPreviousView();

  // ----- Scroll -----
  int ScrollXPlus();
  int ScrollXMinus();
  int ScrollYPlus();
  int ScrollYMinus();
  int ScrollXPlusYPlus();
  int ScrollXPlusYMinus();
  int ScrollXMinusYPlus();
  int ScrollXMinusYMinus();
  int ScrollXPlusBy(double step);
  int ScrollXMinusBy(double step);
  int ScrollYPlusBy(double step);
  int ScrollYMinusBy(double step);

  // ----- Stored views and window status -----
  LONG MemoryWindow(int slot);
  LONG RestoreWindow(int slot);
  LONG SetStoredView(int slot, double cx, double cy, double zoom);
  LONG GetStoredView(int slot, double* cx, double* cy, double* zoom);
  void GetStatus(double* cx, double* cy, double* zoom);
  void SetStatus(double cx, double cy, double zoom);

  // ----- Printing and metafile mode -----
  void StartPrint();
  void EndPrint();
  void StartMetaFile();
  void EndMetaFile();
  void SetMetaFileYDown(LONG yDown) { m_metafileYDown = yDown; }
  LONG IsPrinting() const { return m_printing; }
  LONG IsMetaFile() const { return m_metafile; }
  LONG IsMetaFileYDown() const { return m_metafileYDown; }
  void WorldToPrinter(double x, double y, int* px, int* py);
  void LengthToPrinter(double dx, double dy, int* lx, int* ly);

  // ----- GDI cache -----
  // Forgets the pen colour, line style and font last selected.
  void ResetGdiCache();
  LONG GdiCacheResets() const { return m_gdiCacheResets; }

  // ----- Text drawing -----
  // A text of the drawing with the font SelectTextFont chose: anchor (x, y)
  // and extents in world units, angle in radians, the alignment word (0x1
  // left, 0x2 centre, 0x4 right; 0x10 top, 0x20 middle, 0x40 bottom).
  // scaleDivisor divides the lengths of real-size fonts. A text too small to
  // read is drawn as its box through the point buffer.
  void DrawText(double x, double y, double angle, double extentX, double extentY, char* text, int alignment,
                int forceText, double scaleDivisor);
  // The same with every line spread evenly over fillWidth (texts of external
  // text and table objects).
  void DrawFittedText(double x, double y, double angle, double extentX, double extentY, char* text, int alignment,
                      double fillWidth, int forceText, double scaleDivisor);
  // 1 when a text ratio limit changes the display ratio of the work layer;
  // 0 while printing, where lengths are not clamped.
  LONG IsTextRatioClamped();
  // out = the display ratio held within the limits; 1 when that differs from
  // it by more than 0.001, 0 when not or when no limit is set.
  LONG GetClampedTextRatio(double* out);

 private:
  int TextVisible(double x, double y, double extentX, double extentY) const;
  bool BeginText(double x, double y, double angle, double extentX, double extentY, const char* text, int alignment,
                 double scaleDivisor, double* div);
  void RotateTextFont(double angle, int fitted);
  // The selected text font made and put in the device unturned.
  void UprightTextFont();
  void DrawTextBox(double x, double y, double angle, double extentX, double extentY, int alignment);
  void DrawTextLines(double x, double y, double angle, double extentY, const char* text, int alignment,
                     double scaleDivisor, double fillWidth, int fitted, int clamped);

 public:
  // ----- end of text drawing -----

  // ----- Window paint passes (windowpaint.cpp) -----
  // Whether prim index drew anything at the last full paint: 1 in reference
  // mode, while the bits are stale and for indices beyond the bits.
  // (Inline below: a paint asks once per prim.)
  LONG IsPrimVisible(LONG index) const;
  void SetPrimVisible(LONG index, LONG on);
  // The bits the two read and write, for a walk over many prims that takes
  // them once: null where IsPrimVisible answers 1 for every prim (reference
  // mode, stale bits, none), or where SetPrimVisible writes nothing. Bits
  // exist for the first kVisibilityBytes * 8 prims.
  const char* ShownBits() const { return m_referMode || !m_visibilityValid ? nullptr : m_visibilityBits; }
  char* ShownBitsToSet() { return m_referMode ? nullptr : m_visibilityBits; }
  // The whole drawing of the current project, and what was added since.
  void Paint();
  void PaintNew();
  // 1 selected groups, 2 selected objects, 3 selected prims; 4 groups,
  // 5 objects and 6 prims whose selection was reset.
  void PaintPending1();
  void PaintPending2();
  void PaintPending3();
  void PaintPending4();
  void PaintPending5();
  void PaintPending6();
  // The incremental repaint of this window: what was deselected in its
  // normal colours, then what is selected, then what was added since the
  // last paint. The caller empties the repaint lists (ResetCancel) once
  // after every window of the project.
  void PaintChanges();
  // Every reference project of the current project, under its drawing.
  void PaintRefer();
  // 1 after emptying the current project's repaint lists, 0 without one.
  LONG ResetCancel();
  // Fills a device rectangle with the background colour.
  void FillBack(int x1, int y1, int x2, int y2);
  void PaintPaperFrame();
  void SelectHighlightPen();
  void SelectBackPen();
  void SetXorMode();
  void SetCopyMode();
  // The figures kept on the screen by exclusive-or. Forget... says the
  // screen was painted over them without drawing them again.
  void ForgetRubber() { m_rubberShown = 0; }
  void ForgetMarkers() { m_markersShown = m_markersPainted = 0; }
  void ForgetCursorMark() { m_cursorShown = 0; }
  // The cursor figure (cross hairs or a short cross by the cursor type)
  // with the base-point mark.
  void ShowCursorMark(double x, double y);
  void HideCursorMark();
  void DrawCursorMark(double x, double y);
  // The mark at the pick base point of the current project (or else of the
  // current reference project).
  void ShowBasePointMark();
  void HideBasePointMark();
  void DrawBasePointMark(double x, double y);
  void SetRubberBandMode(LONG on);
  LONG GetRubberBandMode() const { return m_rubberMode; }
  void SelectRubberPen();
  void SelectDottedRubberPen();
  // The text colour of rubber-band texts; the colour id it stands for.
  LONG SetRubberTextColor(int xorMode);
  // ----- Rubber bands and markers on the screen (rubber.cpp) -----
  // The current project's rubber list and marker list drawn by exclusive-or,
  // with the flags saying what stands on the screen.
  void ShowRubber();
  void PaintRubber();
  void ShowMarkers();
  void ShowNewMarkers();
  void InitMarker();
  LONG IsRubberShown() const { return m_rubberShown; }
  LONG IsMarkersShown() const { return m_markersShown; }
  LONG GetMarkersPainted() const { return m_markersPainted; }
  // Hands the device rectangle a text occupies to the drawing view for
  // repainting (an output record in record mode). ratio is not used.
  void InvalidateTextArea(double x, double y, double angle, double width, double height, int alignment, double ratio);
  // The window's pick (display/pick.cpp): the current project's, then the
  // reference projects', then the grids; the point replaced by the one
  // picked. The result code of the pick, 0x80 for a grid point.
  LONG PickPoint(LONG mode, double* x, double* y, LONG divide, double offset, int marker);
  // The highlights of the current project and of its reference projects,
  // and those whose mark was taken away (display/windowpaint.cpp).
  void PaintHighlight();
  void PaintRestored();
  // The marks of the selected points, and the marks of the points that were
  // deselected taken away.
  void PaintSelectPoints();
  void PaintResetPoints();
  // ----- end of window paint passes -----

  // ----- Grid and markers -----
  void SetGrid(char mode) { m_gridMode = mode; }
  char GetGrid() const { return m_gridMode; }
  void SetGridOrigin(double x, double y) {
    m_gridOriginX = x;
    m_gridOriginY = y;
  }
  void GetGridOrigin(double* x, double* y) const;
  void SetGridPitch(double x, double y) {
    m_gridPitchX = x;
    m_gridPitchY = y;
  }
  void GetGridPitch(double* x, double* y) const;
  LONG AddLocalGrid(const CAD_LocalGridRec& rec);
  LONG GetLocalGrid(int index, CAD_LocalGridRec* out);
  LONG ClearLocalGrid(int index);
  void ClearAllLocalGrids() { m_localGrids.Clear(); }
  LONG CountLocalGrid() const { return m_localGrids.Count(); }
  LONG AddGridMarker(char kind, double x, double y, double size, char pick);
  LONG SetGridMarker(char kind, double x, double y, double size, const char* text, LONG style);
  LONG GetGridMarker(int index, char* kind, double* x, double* y, double* size, char* text, LONG* pick, LONG* style);
  LONG ClearGridMarker(int index);
  void ClearAllGridMarkers() { m_gridMarkers.Clear(); }
  LONG CountGridMarker() const { return m_gridMarkers.Count(); }
  LONG AddTempMarker(char kind, double x, double y, double size, short colour);
  LONG AddTempTextMarker(char kind, double x, double y, double size, const char* text, LONG style, double angle,
                         short colour);
  LONG GetTempMarker(int index, char* kind, double* x, double* y, double* size, char* text, LONG* style, double* angle,
                     short* colour);
  LONG ClearTempMarker(int index);
  void ClearAllTempMarkers() { m_tempMarkers.Clear(); }
  LONG CountTempMarker() const { return m_tempMarkers.Count(); }
  LONG PaintGridMarker(int index);
  LONG PaintTempMarker(int index);
  LONG PaintGridMarkers();
  LONG PaintTempMarkers();
  LONG PaintMarkerFigure(char kind, double x, double y, const char* text, double size, LONG style, double angle,
                         short colour);
  void PaintGrid();
  LONG SnapToGrid(double* x, double* y);
  LONG SnapToLocalGrid(double* x, double* y);
  // ----- end of grid and markers -----

  // ----- Painting services -----

  // ----- Polyline plotter -----
  // A polyline: PolyMoveTo, PolyLineTo (or SplineLineTo) ..., FlushPolyBuffer.
  // Many unconnected pieces: ResetPolyBuffer, PolySegMoveTo/PolySegLineTo
  // pairs, FlushPolyBuffer. World points of the work layer.
  void ResetPolyBuffer();
  void PolyMoveTo(double x, double y);
  void PolyLineTo(double x, double y);
  void PolySegMoveTo(double x, double y);
  void PolySegLineTo(double x, double y);
  void SplineLineTo(double x, double y);
  // Plots a non-empty buffer and empties it; the output flag.
  int FlushPolyBuffer();
  void PlotPolyBuffer();
  void PlotDashedBuffer();
  void DashMoveTo(double x, double y);
  void DashLineTo(double x, double y);
  // Appends the output records of one element (record mode).
  void AddOutputRecord(short kind, short count, double v1 = 0.0, double v2 = 0.0, double v3 = 0.0, double v4 = 0.0,
                       double v5 = 0.0, double v6 = 0.0, double v7 = 0.0, double v8 = 0.0);
  void BeginHatchRecord();
  void EndHatchRecord();
  void DrawPointMark(double x, double y);
  void DrawCrossMark(double x, double y);
  void DrawXMark(double x, double y);
  void DrawDeviceRect(double x1, double y1, double x2, double y2);
  void DrawWorldRect(double x1, double y1, double x2, double y2);
  void DrawCornerSides(double x1, double y1, double x2, double y2, int skipBottom, int skipRight);
  // Transparent or unprinted line styles draw nothing. Inline: the plotter
  // asks for every point.
  bool IsPlotSuppressed() const {
    const int lineType = m_lineStyle.LineType;
    if (m_printing && ((m_lineStyle.Flags & 1) || lineType == 6)) return true;
    return m_wysiwygMode && !m_rubberMode && lineType == 6;
  }
  // Device point of a world point, turned with the view.
  void PlotToDevice(double x, double y, POINT* p);
  // World point inside the view rectangle, edges included.
  bool InViewRect(double x, double y) const;
  // Length of dash index 1..6 of the current line style in world units.
  double DashLength(int index) const;

  // ----- Curves -----
  // Arcs: centre, radius, start and end angle, signed sweep (counter-
  // clockwise positive); a sweep of 2 pi is a full circle. Ellipses: centre,
  // major-axis vector, eccentricity. Polygons go into the point buffer; the
  // caller flushes it.
  void DrawArc(double cx, double cy, double r, double a0, double a1, double sweep);
  void PlotArc(double cx, double cy, double r, double a0, double a1, double sweep);
  void DrawDashedArc(double cx, double cy, double r, double a0, double a1, double sweep);
  void DrawEllipse(double cx, double cy, double ax, double ay, double e);
  void DrawEllipseArc(double cx, double cy, double ax, double ay, double start, double sweep, double e);
  // Points of an ellipse or circle with this axis vector: even, 16..360; 0 in
  // record mode. The eccentricity does not change the count.
  int CircleDivCount(double ax, double ay, double e = 0.0);
  // Replaces the two points by the crossings of their line with the view's
  // edges.
  void ExtendLineToView(double line[4]);
  // The largest device radius the device draws as a true circle.
  int LargestDeviceRadius() const;
  // Device box (corners as converted, in any order) of the circle round
  // (cx, cy): upright on the device whatever the drawing angle.
  void CircleDeviceBox(double cx, double cy, double r, RECT* box);

  // ----- Fills -----
  // A filled outline: BeginFill, outline operations (world points of the
  // work layer), EndFill. The brush or gradation is selected before. The
  // device points are collected in the plotter's device array (at most
  // CAD_POLY_POINTS; more are dropped); in record mode the outline goes to
  // the output records instead.
  void BeginFill();
  void FillMoveTo(double x, double y);
  void FillLineTo(double x, double y);
  void FillArc(double cx, double cy, double r, double start, double sweep);
  // A disc drawn by the device at once when it can be (polygonOnly 0), else
  // the outline points of the circle.
  void FillCircle(double cx, double cy, double r, int polygonOnly);
  void FillEllipse(double cx, double cy, double ax, double ay, double e);
  void FillSpline(int n, double* xs, double* ys);
  // Fills the collected outline: one polygon with the current brush, or with
  // gradation non-zero the gradation last selected. Empties the point count;
  // answers the plotter's output flag.
  int EndFill(int gradation);

  // ----- Pens, brushes, fonts and patterns -----
  // The pen of a line style and colour. erase draws in the background
  // colour, highlight in the highlight colour; styled 0 asks for a plain
  // solid line whatever the style says. Answers 0.
  LONG SelectLinePen(short lstyleId, short colorId, int erase, int highlight, int styled);
  // SelectLinePen(lstyleId, colorId, erase, highlight, 1) of a prim a paint
  // draws: while the pens are held (CAD_HeldPens) and only the colour
  // changed since the last plain selection, the colour's kept pen is
  // selected at once, inline where the prim is drawn (plotrun.h).
  LONG SelectPrimLinePen(short lstyleId, short colorId, int erase, int highlight);
  // The solid fill brush of a colour (0: the background). Answers 0.
  // (Inline below for the background brush kept: most prims have no fill.)
  LONG SelectBrush(short colorId, int erase, int highlight);
  LONG SelectBrushOf(short colorId, int erase, int highlight);
  // The gradation of the next fill between two colours; a highlighted,
  // erased or incomplete gradation selects a solid brush instead. The flag
  // and the two values are kept with it. Answers 0.
  LONG SelectGradBrush(char direction, char kind, char flag, short colorA, short colorB, int value1, int value2,
                       int erase, int highlight);
  // The device font and text colour of a text of the font; primScale is
  // the scale of the prim's layer. Answers 0.
  LONG SelectTextFont(short fontId, short colorId, int erase, int highlight, double primScale);
  // The same, with the device font made only when a text is drawn in it
  // (RealizeTextFont): a text too small to read is drawn as its box and
  // needs none, and the font object holds one font at a time, so a paint
  // that alternates fonts would otherwise make one for nearly every text.
  LONG SelectTextFontLater(short fontId, short colorId, int erase, int highlight, double primScale);
  // Makes and selects the device font that SelectTextFontLater left to be
  // made, if any.
  void RealizeTextFont();
  // Loads the hatch pattern record (pattern 1 when the id is unknown).
  LONG SelectPattern(short patternId);
  // ----- Style records from elsewhere -----
  // While a source is set, every selection above loads its records from it
  // instead of the project; the cache is dropped on each change, since the
  // same id names different records in the two. Null goes back to the
  // project.
  void SetStyleSource(CAD_StyleSource* source);
  CAD_StyleSource* GetStyleSource() const { return m_styleSource; }
  // The records last selected (read-only for the caller).
  const CAD_ColorStruct* GetPenColorRec() const { return &m_penColor; }
  const CAD_LStyleStruct* GetLineStyleRec() const { return &m_lineStyle; }
  const CAD_FontStruct* GetFontRec() const { return &m_font; }
  const CAD_PatternStruct* GetPatternRec() const { return &m_pattern; }
  // The placeholder of an external object: its frame with the diagonals
  // (draw) or the area filled with the background (erase), and "NOT FOUND!"
  // in it when its file is missing.
  void DrawExternal(double cx, double cy, double width, double height, int draw, int missing);
  // The eight selection handles of an external object, drawn or erased.
  void DrawExternalFrame(double cx, double cy, double width, double height, int draw);
  // Device points of the corners top-left, top-right, bottom-right and
  // bottom-left of a box given by its centre and size in world units.
  void GetBoxCorners(double cx, double cy, double width, double height, POINT out[4]);
  // What the cached brush is of: a project colour, the highlight colour or
  // the background (kBrush...), -1 none.
  LONG m_brushSource = -1;
  enum { kBrushProject = 0, kBrushHighlight = 1, kBrushBack = 2 };

 private:
  // The project whose styles and colours the window draws with: the current
  // reference project while one is painted, else the current project.
  CAD_FileData* StyleProject() const;
  void LoadLineStyle(int16_t id);
  // SelectLinePen past the colour's kept pen: the style slot's pen (plain:
  // no erase, highlight, rubber band or wysiwyg width), else the pen made.
  LONG MakeLinePen(short lstyleId, short colorId, int erase, int highlight, int styled, bool sameStyle, bool plain);
  void LoadColor(CAD_ColorStruct* out, int16_t id);
  void LoadColorUncached(CAD_ColorStruct* out, int16_t id);
  void LoadFont(int16_t id);
  // Both forms of the text font selection; later: the device font is left
  // to RealizeTextFont.
  LONG ChooseTextFont(short fontId, short colorId, int erase, int highlight, double primScale, bool later);
  void LoadPattern(int16_t id);
  CAD_StyleSource* m_styleSource = nullptr;
  // The colour records LoadColor gave, by id (0 .. 255, the ids prims
  // carry), so that a paint changing colours with nearly every prim looks
  // each up once. They hold for one source: the style source, or the colour
  // table of the style project at one count of its changes. Any other
  // source (a project switched, a reference painted, a table edited, a
  // style source set) or a ResetGdiCache empties them. Only the
  // user-interface thread paints windows, so they take no lock.
  // Beside each record, the plain line pen SelectLinePen made of it (its
  // colour, no erase, no highlight colour, no wysiwyg width) and the line
  // type it was made for: the class library's pens live as long as the
  // program, so the handle stays the one Create would give again.
  struct ColorCache {
    const void* source = nullptr;
    uint32_t changes = 0;
    uint8_t held[256] = {};
    CAD_ColorStruct rec[256];
    HPEN pen[256] = {};
    char penType[256] = {};
  };
  ColorCache m_colorCache;
  // The plain pens SelectLinePen made in this paint by line style, colour
  // and styled flag, with the style and colour records it left: a paint
  // alternating line styles (dashed beside solid, on interleaved layers)
  // would otherwise load the style and make its pen again for nearly every
  // prim. A slot holds while the cache resets stay (every paint resets
  // them, as does a change of the style source) and the colour records come
  // from the same source at the same count of changes.
  struct StylePen {
    LONG resets = -1;
    const void* source = nullptr;
    uint32_t changes = 0;
    short style = 0, color = 0;
    int styled = 0;
    HPEN pen = nullptr;
    CAD_LStyleStruct lineStyle;
    CAD_ColorStruct penColor;
  };
  static constexpr int kStylePens = 64;
  StylePen m_stylePens[kStylePens];
  // The pen MakeLinePen selected last.
  HPEN m_madePen = nullptr;
  // What SelectPrimLinePen's way needs of a selection to take a colour's
  // kept pen: the same style id, the layer stamp of the pen held, neither
  // erased, highlighted nor unstyled (KeptPenKey). It is set by the last
  // plain selection of a kept pen while the pens are held, and what holds
  // with it then (the style's own colour none, a line type drawn, a device,
  // neither rubber band nor wysiwyg, the colour records of the style
  // project) holds for the rest of the paint: every other selection, a
  // fill's start, a cache reset, a restored layer state and the hold's
  // ends forget it (kNoKeptPen, which no selection's key matches).
  static constexpr uint64_t kNoKeptPen = ~uint64_t(0);
  static uint64_t KeptPenKey(short lstyleId, int erase, int highlight, int styled, LONG layer) {
    return uint64_t(uint16_t(lstyleId)) | uint64_t((erase | highlight | (styled ^ 1)) != 0) << 16 |
           uint64_t(uint32_t(layer)) << 32;
  }
  uint64_t m_keptPenKey = kNoKeptPen;
  bool m_pensHeld = false;
  friend class CAD_HeldPens;
  // The checked builds' test that what the kept key stands for holds.
  bool KeptPenHolds(short lstyleId) const;
  // The colour's kept pen selected into gdi, with its colour record, for a
  // selection where only the colour changed (plotrun.h).
  void TakeKeptPen(C_GDI* gdi, short colorId);
  // The style source and colour count the pen caches hold for.
  const void* PenSource(uint32_t* changes) const;
  void SelectFrameTools(int draw, int fill);

 public:
  // Fields, in order.
  LONG m_windowNo = 0;
  char m_demotedMode = CAD_LAYER_EDIT;
  double m_zoomStep = 0.5;
  double m_windowZoomFactor = 5.0;
  double m_scrollStep = 0.25;
  double m_fitMargin = 0.1;
  LONG m_pickMargin = 12;
  COLORREF m_drawXorColor = 0;
  COLORREF m_editXorColor = 0;
  COLORREF m_gridLineColor = 0;
  COLORREF m_paperFrameColor = 0x808080;
  LONG m_highlightColorId = 0;
  // Colour id of the background (references keep fills of this colour).
  LONG m_backColorId = 0;
  COLORREF m_rubberXorColor = 0;
  LONG m_minTextHeight = 6;
  LONG m_pointMarkMode = 0;
  LONG m_pointMarkShape = 2;
  double m_pointMarkSize = 0.0;
  LONG m_markerColorId = 0;
  double m_zoomMax = 100.0;
  double m_zoomMin = 10.0;
  C_DIM m_planLayers;  // CAD_PlanLayer
  // The list places of each plan's entries, made in one pass when asked and
  // forgotten by every change of the entries that can move one
  // (ForgetPlanPlaces): the n-th entry of a plan was a walk of the whole
  // list, so a walk of a plan's entries by number was quadratic in them.
  struct PlanPlaces {
    bool made = false;
    CAD_PlanPlaces places;
  };
  PlanPlaces m_planPlaces;
  void ForgetPlanPlaces() { m_planPlaces.made = false; }
  // The places of the plan's entries; null when memory is refused.
  const std::vector<LONG>* PlacesOf(int16_t planId);
  // The list place of the n-th entry of the plan, -1 when it has none.
  LONG PlanPlace(int16_t planId, LONG n);
  C_DIM m_layers;  // CAD_LayerRec
  int16_t m_curPlan = 0;
  LONG m_drawLayerIdx = -1;
  CAD_LayerRec m_drawLayer;
  LONG m_workLayerIdx = -1;
  CAD_LayerRec m_workLayer;
  // What the last full refresh of the layer lists left (MarkLayersInStep),
  // kept through the window's own changes of modes, of the drawing and of
  // the work layer: while it is held, the lists differ from what a refresh
  // would make at most in those, and only the records whose mode is not
  // their entry's (or hidden, without one) and the two layers tell how.
  // file null: the lists may differ from what a refresh would make in
  // anything.
  struct LayerStep {
    const CAD_FileData* file = nullptr;
    uint64_t revision = 0;
    double scale = 0, width = 0, length = 0;  // the project's sheet then
    LONG topId = 0;                           // the largest layer id in the lists
    bool marks = false;                       // a refresh would mark the texts again
    int16_t plan = 0;                         // the window's plan then
    std::vector<LONG> entryOf;                // per layer: the place of its entry of the plan, -1 none
    std::vector<LONG> layerOf;                // per entry of the plan: its layer, else -1
    LONG mismatched = 0;                      // layers whose mode is not the one their entry gives
    std::set<LONG> drawEntries;               // places of the plan's entries of the drawing mode
  } m_layerStep;
  // The lists differ from a refresh's at most in modes and the two layers.
  bool StepHeld(const CAD_FileData* file, uint64_t revision);
  // ... and are just as a refresh of them would leave them.
  bool InStep(const CAD_FileData* file, uint64_t revision);
  // The mode a refresh gives a layer: its entry's, else hidden.
  uint8_t StepMode(LONG index);
  // A layer's mode changed from `from` (the lists' step kept).
  void NoteLayerMode(LONG index, uint8_t from);
  // An entry's mode changed from `from` to `to`.
  void NoteEntryMode(LONG place, const CAD_PlanLayer& entry, uint8_t from);
  // The first layer of the drawing mode as last found or set (-1: none),
  // whether no later layer has that mode too (found out when a change needs
  // it), and the count of layers then (-1: not known). Every member that
  // changes a layer's mode or the layers keeps it or drops it; it is trusted
  // only while the count is the same and the layer it names still has the
  // mode, so records added or removed through the list itself drop it too.
  struct FirstDraw {
    LONG index = -1;
    LONG count = -1;
    enum Alone : char { kUnknown, kYes, kNo } alone = kUnknown;
  } m_firstDraw;
  void ForgetDrawLayer() { m_firstDraw.count = -1; }
  LONG FirstDrawLayer();
  // The last SetCurPlan found a layer of the plan whose origin or unit
  // differs from its entry's (after a refresh: the project record's).
  bool m_planMarks = false;
  void LeaveStep() { m_layerStep.file = nullptr; }
  CAD_ColorStruct m_penColor;
  CAD_ColorStruct m_brushColor;
  CAD_LStyleStruct m_lineStyle;
  LONG m_penLayerStamp = 0;
  CAD_FontStruct m_font;
  LONG m_fontLayerStamp = 0;
  CAD_PatternStruct m_pattern;
  // Pen keys: erase, highlight and width flags of the last pen.
  LONG m_penErase = 0;
  LONG m_penHighlight = 0;
  LONG m_penWidth = 0;
  // Font keys: erase and highlight flags, colour id and prim layer scale.
  LONG m_fontErase = 0;
  LONG m_fontHighlight = 0;
  int16_t m_fontColorId = 0;
  double m_fontPrimScale = 0.0;
  // The device font chosen but not made yet (SelectTextFontLater), as it
  // was described when chosen.
  struct PendingFont {
    bool pending = false;
    char face[28] = {};
    int height = 0, weight = 0;
    unsigned char italic = 0;
    bool widthFactorUsed = false;
    double widthFactor = 0.0;
  } m_pendingFont;
  double m_zoom = 1.0;
  double m_offsetX = 0.0;
  double m_offsetY = 0.0;
  double m_prevZoom = 1.0;
  double m_prevOffsetX = 0.0;
  double m_prevOffsetY = 0.0;
  char m_cursorType = 0;
  double m_gridOriginX = 0.0;
  double m_gridOriginY = 0.0;
  double m_gridPitchX = 900.0;
  double m_gridPitchY = 900.0;
  char m_gridMode = 0;
  LONG m_wysiwygMode = 1;
  LONG m_wysiwygLevel = 0;
  LONG m_hiddenMode = 0;
  LONG m_printTextAngle = 0;
  LONG m_printCircleMode = 0;
  int16_t m_circleDivCount = 0;
  CAD_ViewState m_storedViews[6];
  LONG m_circleDivide = 5;
  LONG m_splineDivide = 5;
  LONG m_clientWidth = 0;
  LONG m_clientHeight = 0;
  LONG m_centerX = 0;
  LONG m_centerY = 0;
  LONG m_paintedPrims = 0;
  LONG m_paintedExternals = 0;
  LONG m_rubberShown = 0;
  LONG m_markersShown = 0;
  LONG m_markersPainted = 0;
  LONG m_cursorShown = 0;
  double m_cursorX = 0.0;
  double m_cursorY = 0.0;
  LONG m_rubberMode = 0;
  LONG m_printing = 0;
  LONG m_metafile = 0;
  LONG m_recordMode = 0;
  LONG m_metafileYDown = 0;
  C_BUFFER m_visibility;
  LONG m_visibilityValid = 0;
  char* m_visibilityBits = nullptr;
  double m_drawAngle = 0.0;
  LONG m_drawAngleOn = 0;
  double m_printerDpiX = 0.0;
  double m_printerDpiY = 0.0;
  double m_printerOffsetX = 0.0;
  double m_printerOffsetY = 0.0;
  double m_viewRect[4] = {-2147483648.0, -2147483648.0, 2147483647.0, 2147483647.0};
  LONG m_baseMarkShown = 0;
  double m_baseMarkX = 0.0;
  double m_baseMarkY = 0.0;
  LONG m_referMode = 0;
  LONG m_paperFrameShown = 1;
  C_DIM m_localGrids;   // 102-byte local grid records
  C_DIM m_gridMarkers;  // 90-byte marker records
  C_DIM m_tempMarkers;  // 90-byte marker records
  // Gradation cache: direction, kind, flag, two colours, two values.
  char m_gradDirection = 0;
  char m_gradKind = 0;
  char m_gradFlag = 0;
  COLORREF m_gradColor1 = 0;
  COLORREF m_gradColor2 = 0;
  LONG m_gradValue1 = 0;
  LONG m_gradValue2 = 0;
  LONG m_fileId = 0;
  LONG m_windowId = 0;
  LONG m_gdiCacheResets = 0;
};

inline LONG CAD_WindowData::SelectBrush(short colorId, int erase, int highlight) {
  if ((erase || colorId == 0) && m_brushColor.Id != -1 && m_brushSource == kBrushBack) return 0;
  return SelectBrushOf(colorId, erase, highlight);
}

inline LONG CAD_WindowData::IsPrimVisible(LONG index) const {
  if (m_referMode || !m_visibilityValid || !m_visibilityBits) return 1;
  if (index < 0 || index >= LONG(kVisibilityBytes) * 8) return 1;
  return (m_visibilityBits[index / 8] >> (index % 8)) & 1;
}

inline void CAD_WindowData::SetPrimVisible(LONG index, LONG on) {
  if (m_referMode || !m_visibilityBits || index < 0 || index >= LONG(kVisibilityBytes) * 8) return;
  const char mask = char(1 << (index % 8));
  if (on)
    m_visibilityBits[index / 8] = char(m_visibilityBits[index / 8] | mask);
  else
    m_visibilityBits[index / 8] = char(m_visibilityBits[index / 8] & ~mask);
}

// ----- Text drawing -----
// The neutral font selected while a text font is replaced.
extern C_FONT StartupFont;
// Advances of a line of n bytes that make it exactly width device units
// wide, each comma then halved.
void CAD_TextAdvances(int width, const char* line, int n, int* adv);
// Advances of a line spread over fillWidth: the bytes before the last
// character share fillWidth - lastWidth (commas halved), each byte of the
// last character gets half of cellWidth.
void CAD_FittedAdvances(int fillWidth, int lastWidth, int cellWidth, const char* line, int n, int* adv);

// ----- Pens, brushes, fonts and patterns -----
// Width in device pixels of the pen last selected for lines: 1 for ordinary
// pens, the thickness of a line style in wysiwyg mode (the plotter reads it).
extern int32_t CAD_PenWidth;

// ----- Polyline plotter -----
// Capacity of the shared point buffer.
constexpr int CAD_POLY_POINTS = 4000;
// Point kinds of the buffer.
constexpr char CAD_POLY_START = 0;   // starts a run
constexpr char CAD_POLY_LINE = 1;    // the segment from the previous point is drawn
constexpr char CAD_POLY_SPLINE = 2;  // spline control point

// The one plotter state of the program (only one window plots at a time);
// fills share its device points and count. The width of the line pen is
// CAD_PenWidth (the pen selection writes it).
struct CAD_PolyBufferState {
  int32_t Count = 0;
  char Kind[CAD_POLY_POINTS] = {};
  double X[CAD_POLY_POINTS] = {};
  double Y[CAD_POLY_POINTS] = {};
  // Device points of a run, and one slot for the one-pixel tail.
  POINT Device[CAD_POLY_POINTS + 1] = {};
  // Set when a plotting operation drew something (or skipped it only
  // because the line style is not drawn).
  int32_t OutputFlag = 0;
  // Dashes: current point, dash index 1..6, the unfinished rest of a dash or
  // gap cut by a vertex.
  double DashX = 0.0, DashY = 0.0;
  int32_t DashIndex = 1;
  double DashCarry = 0.0;
};
extern CAD_PolyBufferState CAD_PolyBuffer;

// While one lives, the plotter takes the window's settings that decide how
// a buffer is drawn whole (its view rectangle and mapping, printing, the
// turned view, the wysiwyg and rubber modes) as they were when it was made,
// instead of reading them all again at every flush: the prim paint makes
// one for its length, once the window is set for the paint, and nothing a
// prim draws changes them (the checked builds stop at a flush that finds
// one changed); the next paint takes them afresh.
class CAD_HeldPlotSettings {
 public:
  explicit CAD_HeldPlotSettings(const CAD_WindowData& w);
  ~CAD_HeldPlotSettings();
  CAD_HeldPlotSettings(const CAD_HeldPlotSettings&) = delete;
  CAD_HeldPlotSettings& operator=(const CAD_HeldPlotSettings&) = delete;

 private:
  const void* previous_;
};

// While one lives, a paint's plain selections of a window's pens may set
// the key SelectPrimLinePen answers from: the paint changes nothing of
// what the key stands for but through the selections, which forget it.
class CAD_HeldPens {
 public:
  explicit CAD_HeldPens(CAD_WindowData& w) : w_(w), was_(w.m_pensHeld) {
    w.m_pensHeld = true;
    w.m_keptPenKey = CAD_WindowData::kNoKeptPen;
  }
  ~CAD_HeldPens() {
    w_.m_pensHeld = was_;
    w_.m_keptPenKey = CAD_WindowData::kNoKeptPen;
  }
  CAD_HeldPens(const CAD_HeldPens&) = delete;
  CAD_HeldPens& operator=(const CAD_HeldPens&) = delete;

 private:
  CAD_WindowData& w_;
  const bool was_;
};

// A point stored in the buffer, which has room for it.
inline void CAD_StorePolyPoint(char kind, double x, double y) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  b.Kind[b.Count] = kind;
  b.X[b.Count] = x;
  b.Y[b.Count] = y;
  ++b.Count;
}

// Number of dash and gap lengths in the cycle of a line type: 2, 4 or 6.
int CAD_DashCycle(int lineType);

// One output record of record mode: a kind and two values; kind 0 continues
// the record before it with two more values. The list keeps each in 20
// bytes (kind, then the two doubles); read them with CAD_GetOutputRecord.
struct CAD_OutputRecord {
  int32_t Kind;
  double V[2];
};
constexpr unsigned CAD_OUTPUT_RECORD_SIZE = 20;

// The process-wide output record list; the output-prim iterator empties it.
C_DIM& CAD_OutputRecords();
// Copies record index; 0, or -1 outside the list.
int CAD_GetOutputRecord(LONG index, CAD_OutputRecord* out);

// ----- Fills -----
// How a gradation sweeps its outline's device box (left, top, right, bottom
// as the device sees them): the first sweep line, the number of lines, the
// step between them and the pen width. Direction 1 top to bottom, 2 left to
// right, 3 and 4 diagonal; false for any other direction. The box is taken
// within the device range that fill outlines are clipped to (30,000 units
// either way of the origin); a box with a NaN side sweeps nothing (false).
struct CAD_GradSweep {
  double X1, Y1, X2, Y2;
  int32_t Lines;
  double StepX, StepY;
  int32_t Width;
};
bool CAD_GradationSweep(int direction, double left, double top, double right, double bottom, int printing,
                        CAD_GradSweep* out);

// ----- Line-end marks -----
// Mark codes of a line style's start, middle and end patterns.
enum CAD_LineMarkCode {
  LPAT_NOT = 0,
  LPAT_DOT = 1,
  LPAT_B_DOT = 2,
  LPAT_I_ARROW = 3,
  LPAT_T_I_ARROW = 4,
  LPAT_B_I_ARROW = 5,
  LPAT_O_ARROW = 6,
  LPAT_T_O_ARROW = 7,
  LPAT_B_O_ARROW = 8,
  LPAT_I_F_ARROW = 9,
  LPAT_T_I_F_ARROW = 10,
  LPAT_B_I_F_ARROW = 11,
  LPAT_O_F_ARROW = 12,
  LPAT_T_O_F_ARROW = 13,
  LPAT_B_O_F_ARROW = 14,
  LPAT_TEXT = 15,
};

// ----- Repainting part of the drawing view (rubber.cpp) -----
// The shell points this at its drawing view's InvalidateRect; null while
// no view is open, and then nothing is marked.
extern void (*CAD_InvalidateViewRect)(const RECT* rect, BOOL erase);

// ----- Large rubber lists (rubber.cpp) -----
// A rubber list of at least this many records, without texts, is drawn on
// a copy of the window's size and laid over the window by exclusive-or; the
// copy is kept, so that the list goes away again by one copy instead of
// being drawn a second time. Smaller lists are drawn on the window itself.
extern LONG CAD_RubberCopyRecords;
