// The frame of the DXF reader: the group-pair reader every reader of the
// converter calls, the section driver of the main pass, the HEADER section
// and the ENTITIES dispatcher, with the state that lives for one import.
//
// A file is a sequence of pairs of lines, a group code and a value; each
// line ends in CR LF, LF or CR, chosen anew for every line. Lines of any
// length are read whole, so the reader never falls out of step; a value is
// kept to its first 255 bytes, cut on a character boundary. Binary DXF is
// refused at its sentinel. The file is read into memory once, so that the
// replays of inserted blocks seek without touching the disk; the pairs a
// block's first replay read are kept for its later replays.
#pragma once

#include <cstdio>
#include <string>

// The read modes of the entity readers.
enum DXF_ReadMode { DXF_READ_TOP = 0, DXF_READ_ANON = 1, DXF_READ_INSERT = 2, DXF_READ_ANON_INSERT = 3 };

// The caller's storage for one value: 255 characters, the two line-end
// bytes and the terminating zero.
constexpr int kDxfValueSize = 259;

struct DXF_HeaderVars {
  int AngDir;  // $ANGDIR: 0 counter-clockwise, non-zero clockwise
};

// 0 a pair was read; -1 bad arguments, or with acceptZero 0 a pair of group
// code 0 that stays unread for the next call; -99 the end of the file (a
// last pair without a line end is dropped). A code line without a number
// leaves *code as it was.
int DXF_ReadGroup(FILE* file, int acceptZero, int* code, char* value);
// The position of the next unread pair, and a move to a noted one.
long DXF_Tell(FILE* file);
int DXF_Seek(FILE* file, long position);

// The main pass over the file the conversion state names: 0 after the read,
// -1 when the file cannot be opened or is not DXF text (DXF_ReadError says
// which file and why).
int DXF_ReadFile();
const char* DXF_ReadError();
void DXF_ReadHeader(FILE* file);
void DXF_ReadEntities(FILE* file, int mode, void* parent, long object);
// True once a read met the end of the file: every reader then stops.
bool DXF_AtEnd();

// Opens a DXF file for reading, the whole file in memory unless `whole` is
// false (a read of its beginning only); null with the reason in `why` when
// it cannot be opened or is binary DXF.
FILE* DXF_OpenFile(const char* path, std::string& why, bool whole = true);
void DXF_CloseFile(FILE* file);
// The bytes of an open file after its next unread pair.
long CVX_FileBytesLeft(FILE* file);
// Whether the progress windows hear of the pairs read (not in a pre-read).
void DXF_SetReportProgress(bool report);
// A block's replay reads its records again: the progress windows count the
// file's bytes once, so they hear nothing while a replay runs.
void DXF_EnterReplay();
void DXF_LeaveReplay();

// Read-time state.
void DXF_SetFileId(long id);
long DXF_GetFileId();
void DXF_SetWindowId(long id);
long DXF_GetWindowId();
void DXF_SetPlanId(short id);
short DXF_GetPlanId();
void DXF_SetDrawingOffset(const double* x, const double* y);
void DXF_GetDrawingOffset(double* x, double* y);
void DXF_ClearDrawingOffset();
DXF_HeaderVars* DXF_CreateHeaderVars();
DXF_HeaderVars* DXF_GetHeaderVars();
void DXF_ReleaseHeaderVars();
double DXF_GetLineTypeScale();
// The export's layer list (the writer's) and the last import's pre-read list.
void DXF_SetExportLayers(void* layers);
void DXF_ClearExportLayers();
void* DXF_GetExportLayers();
struct DXF_LayerDef;
void DXF_SetImportLayers(DXF_LayerDef* head);
DXF_LayerDef* DXF_GetImportLayers();

// The state of one import, in the order the import runs call it: before
// the read (maps loaded, warnings cleared, header record made) and after it
// (every read-time store released, the drawing offset cleared).
void DXF_BeginImport(bool linkFile = false);
void DXF_EndImport();

// Text helpers of the readers: a leading decimal integer (0 without
// digits, clamped to int) and a leading floating-point number (0 without one;
// values that are not finite give 0).
int DXF_Int(const char* text);
double DXF_Double(const char* text);
// Copies a value into a 40-byte field, cut on a character boundary.
void DXF_CopyName(char (&field)[40], const char* value);

// One read in the order the import runs make it, into the plan of the
// conversion state (its project and window current): the LAYER pre-read,
// the project layers, the read-time stores, the progress window (not
// without dialog), the main pass, and the release of every store. Returns
// what DXF_ReadFile returned.
int DXF_RunRead();
