// The print spooler and the one printer it offers: a virtual printer that
// writes every document as a PDF file (pages in vectors) and, when asked,
// a PNG picture of each page.
//
// The printer is a 600 dots-per-inch colour device with the papers of
// DeviceCapabilitiesA (A0 to A5, B4 and B5 of JIS, Letter, Legal, Tabloid),
// portrait or landscape, and an unprintable margin of a sixth of an inch on
// every side. Its device context records each page; EndPage draws the page
// into the document, so no page is ever held as a bitmap of the paper.
//
// Where a document goes: DOCINFOA lpszOutput (a Windows path text) when
// given and not a port name such as "FILE:"; else the print folder (TekumaSetPrintFolder, else the environment
// variable TEKUMA_PRINT_DIR, else the per-user data folder
// $XDG_DATA_HOME/tekuma/print or ~/.local/share/tekuma/print) and the
// document name made safe as a file name, with ".pdf"; a name the folder
// holds already is numbered ("plan-2.pdf", "plan-3.pdf"), so that no
// document printed before is replaced. A folder that is
// missing or cannot be written fails StartDocA with SP_ERROR and the last
// error set; the text of TekumaLastPrintError says why. The file is written
// beside its final name and renamed at EndDoc, so an aborted or failed job
// leaves no half document.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/gdi/gdidefs.h"

// ---- papers ----
#define DMPAPER_LETTERSMALL 2
#define DMPAPER_TABLOID 3
#define DMPAPER_A4SMALL 10
#define DMPAPER_USER 256
// The large sheets have no Windows number; this printer gives them these.
#define DMPAPER_TEKUMA_A1 257
#define DMPAPER_TEKUMA_A0 258

#define DMBIN_ONLYONE 1
#define DMBIN_AUTO 7
#define DMDUP_SIMPLEX 1
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

// ---- DeviceCapabilitiesA ----
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DCTT_BITMAP 1
#define DCTT_DOWNLOAD 2
#define DCTT_SUBDEV 4

// ---- DocumentPropertiesA ----
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

// ---- jobs ----
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)
#define STARTDOC 10
#define ENDDOC 11
#define ABORTDOC 2
#define NEXTBAND 3
#define SETABORTPROC 9
#define PASSTHROUGH 19
#define POSTSCRIPT_PASSTHROUGH 4115

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
typedef DOCINFOA DOCINFO;
typedef DOCINFOA* LPDOCINFOA;

struct PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  DEVMODEA* pDevMode;
  DWORD DesiredAccess;
};
typedef PRINTER_DEFAULTSA* LPPRINTER_DEFAULTSA;

typedef BOOL (*ABORTPROC)(HDC, int);

// The bytes this printer keeps after the fixed part of its device mode.
#define TEKUMA_PRINTER_EXTRA 16

// ---- the spooler ----
// Only the virtual printer opens (its name compares without regard to case).
BOOL OpenPrinterA(LPSTR name, HANDLE* printer, LPPRINTER_DEFAULTSA defaults);
BOOL ClosePrinter(HANDLE printer);
// mode 0: the size of the printer's device mode (fixed part and extra bytes);
// DM_OUT_BUFFER: writes the printer's settings, with the fields of `in`
// (DM_IN_BUFFER) merged in, to `out`. IDOK, or a negative value on failure.
LONG DocumentPropertiesA(HWND owner, HANDLE printer, LPSTR device, DEVMODEA* out, DEVMODEA* in, DWORD mode);
// What the printer can do; `out` null asks for the count. -1 for another device or capability.
int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR out, const DEVMODEA* mode);

int StartDocA(HDC dc, const DOCINFOA* info);
int EndDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out);
#define StartDoc StartDocA
#define DocumentProperties DocumentPropertiesA
#define DeviceCapabilities DeviceCapabilitiesA
#define OpenPrinter OpenPrinterA

// ---- Tekuma's own functions ----
// The folder of documents without an output path (a Linux path, UTF-8);
// null or "" goes back to the environment and the data folder.
void TekumaSetPrintFolder(const char* utf8Folder);
// Whether the program or the environment named the print folder (else the
// data folder takes the documents).
bool TekumaPrintFolderNamed();
// The next document started without an output path goes to this file (a
// Linux path, UTF-8), replacing one of that name; null or "" forgets it.
void TekumaSetNextPrintFile(const char* utf8Path);
// When dpi > 0, every printed page is also written as "<document>-<page>.png"
// beside the PDF (page from 1), at that resolution (at most 600; a picture is
// limited to 16 million pixels, its resolution lowered to fit). 0: none.
// The environment variable TEKUMA_PRINT_PNG_DPI gives the starting value.
void TekumaSetPrintPictures(int dpi);
// Why the last job of this thread failed, as Shift-JIS text ("" when none).
const char* TekumaLastPrintError();
// The Linux path of the last document a job finished (UTF-8), "" before any.
const char* TekumaLastPrintedFile();
