// The spooler of the virtual printer: its device mode, capabilities and
// papers, and the print jobs that turn recorded pages into PDF files.
#include "platform/gdi/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/gdi/printer_page.h"
#include "platform/kernel/config.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/save.h"

#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801u
#endif

// The fixed part of the device mode is what 32-bit Windows drivers and
// stored settings have: its size and every field's place are part of it.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA fixed part");
// The name takes 32 bytes at each place: dmDeviceName fills 0 to 31, and dmFormName starts at 70,
// which puts dmLogPixels at 102.
static_assert(offsetof(DEVMODEA, dmSpecVersion) == 32, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmSize) == 36, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmDriverExtra) == 38, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmFields) == 40, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmOrientation) == 44, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmPaperSize) == 46, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmPaperLength) == 48, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmPaperWidth) == 50, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmScale) == 52, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmCopies) == 54, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmDefaultSource) == 56, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmPrintQuality) == 58, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmColor) == 60, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmDuplex) == 62, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmYResolution) == 64, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmTTOption) == 66, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmCollate) == 68, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmFormName) == 70, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmLogPixels) == 102, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmPelsWidth) == 108, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 120, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmICMMethod) == 124, "DEVMODEA");
static_assert(offsetof(DEVMODEA, dmPanningHeight) == 152, "DEVMODEA");
static_assert(sizeof(DOCINFOA) == 40, "DOCINFOA of this build (pointers are 8 bytes)");

namespace gdi_impl {

namespace {

struct Paper {
  short id;
  const char* name;  // as DC_PAPERNAMES gives it
  int w, h;          // portrait, tenths of a millimetre
};

// DeviceCapabilitiesA reports ids, sizes and names in this order, so entry i means the same paper
// in the three lists. Sizes are copied into SHORT fields of the mode and must stay below 32768.
const Paper kPapers[] = {
    {DMPAPER_A4, "A4", 2100, 2970},           {DMPAPER_A3, "A3", 2970, 4200},
    {DMPAPER_A2, "A2", 4200, 5940},           {DMPAPER_TEKUMA_A1, "A1", 5940, 8410},
    {DMPAPER_TEKUMA_A0, "A0", 8410, 11890},   {DMPAPER_A5, "A5", 1480, 2100},
    {DMPAPER_B4, "B4 (JIS)", 2570, 3640},     {DMPAPER_B5, "B5 (JIS)", 1820, 2570},
    {DMPAPER_LETTER, "Letter", 2159, 2794},   {DMPAPER_LEGAL, "Legal", 2159, 3556},
    {DMPAPER_TABLOID, "Tabloid", 2794, 4318},
};
const int kPaperCount = (int)(sizeof kPapers / sizeof kPapers[0]);

// Gives null for an id outside the table, DMPAPER_USER among them. VirtualPrinterCaps relies on
// that to keep the width and length of a custom paper.
const Paper* FindPaper(int id) {
  for (const Paper& p : kPapers)
    if (p.id == id) return &p;
  return nullptr;
}

// The bytes after the fixed part: a signature and a version, so that a mode
// of another driver is known as such.
const char kExtraMagic[4] = {'T', 'K', 'V', 'P'};

const DWORD kFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                      DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION |
                      DM_COLLATE;

// Rounds to the nearest whole number, halves away from zero: 5/2 gives 3 and -5/2 gives -3. A zero
// divisor gives 0, and a result outside the int range is held at its end.
int RoundDiv(int64_t num, int64_t den) {
  if (den == 0) return 0;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  int64_t q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
  return (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, q));
}

bool IsVirtualPrinter(const char* name) { return name && sjis::CompareNoCase(name, TEKUMA_PRINTER_NAME) == 0; }

// The starting point of both DocumentPropertiesA and VirtualPrinterCaps; Merge then lays the
// caller's wishes over it. Lengths are tenths of a millimetre, so the paper is an A4 sheet of 210
// by 297 mm. dmDriverExtra has to agree with the bytes DocumentPropertiesA writes behind the fixed
// part.
void DefaultMode(DEVMODEA& dm) {
  std::memset(&dm, 0, sizeof dm);
  sjis::CopyBounded(reinterpret_cast<char*>(dm.dmDeviceName), CCHDEVICENAME, TEKUMA_PRINTER_NAME);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = 0x0100;
  dm.dmSize = sizeof(DEVMODEA);
  dm.dmDriverExtra = TEKUMA_PRINTER_EXTRA;
  dm.dmFields = kFields;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmPaperLength = 2970;
  dm.dmPaperWidth = 2100;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = DMBIN_AUTO;
  dm.dmPrintQuality = 600;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = 600;
  dm.dmTTOption = DMTT_DOWNLOAD;
  dm.dmCollate = DMCOLLATE_FALSE;
}

// Takes the fields of a caller's mode that this printer can do; the rest keep their values.
void Merge(DEVMODEA& dm, const DEVMODEA& in) {
  // A mode with an implausible size changes nothing, and the defaults stay. Below, a field counts
  // only when its bit is set in dmFields and its value is in range; a bad value is passed over
  // without an error. dmDuplex is not taken, in line with the 0 that DC_DUPLEX reports.
  if (in.dmSize < 68 || in.dmSize > 4096) return;
  DWORD f = in.dmFields;
  if ((f & DM_ORIENTATION) && (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
    dm.dmOrientation = in.dmOrientation;
  // The paper has to be settled before the length and width below, which look at the merged
  // dmPaperSize. With A3 and a width of 500 the sheet stays 2970 wide; with DMPAPER_USER the 500
  // is taken.
  if ((f & DM_PAPERSIZE)) {
    if (const Paper* p = FindPaper(in.dmPaperSize)) {
      dm.dmPaperSize = p->id;
      dm.dmPaperWidth = (SHORT)p->w;
      dm.dmPaperLength = (SHORT)p->h;
    } else if (in.dmPaperSize == DMPAPER_USER) {
      dm.dmPaperSize = DMPAPER_USER;
    }
  }
  if ((f & DM_PAPERLENGTH) && in.dmPaperLength >= 100 && in.dmPaperLength <= 11890 && dm.dmPaperSize == DMPAPER_USER)
    dm.dmPaperLength = in.dmPaperLength;
  if ((f & DM_PAPERWIDTH) && in.dmPaperWidth >= 100 && in.dmPaperWidth <= 11890 && dm.dmPaperSize == DMPAPER_USER)
    dm.dmPaperWidth = in.dmPaperWidth;
  if ((f & DM_SCALE) && in.dmScale >= 1 && in.dmScale <= 1000) dm.dmScale = in.dmScale;
  if ((f & DM_COPIES) && in.dmCopies >= 1 && in.dmCopies <= 999) dm.dmCopies = in.dmCopies;
  if ((f & DM_DEFAULTSOURCE) && (in.dmDefaultSource == DMBIN_AUTO || in.dmDefaultSource == DMBIN_ONLYONE))
    dm.dmDefaultSource = DMBIN_AUTO;
  if ((f & DM_PRINTQUALITY) && (in.dmPrintQuality == 300 || in.dmPrintQuality == 600))
    dm.dmPrintQuality = in.dmPrintQuality;
  // Negative qualities are the DMRES_ codes rather than dots per inch: DMRES_DRAFT becomes 300,
  // the others 600.
  if ((f & DM_PRINTQUALITY) && in.dmPrintQuality < 0) dm.dmPrintQuality = in.dmPrintQuality == DMRES_DRAFT ? 300 : 600;
  if ((f & DM_YRESOLUTION) && (in.dmYResolution == 300 || in.dmYResolution == 600)) dm.dmYResolution = in.dmYResolution;
  if ((f & DM_COLOR) && (in.dmColor == DMCOLOR_MONOCHROME || in.dmColor == DMCOLOR_COLOR)) dm.dmColor = in.dmColor;
  if ((f & DM_TTOPTION) && in.dmTTOption >= DMTT_BITMAP && in.dmTTOption <= DMTT_SUBDEV) dm.dmTTOption = in.dmTTOption;
  if ((f & DM_COLLATE) && (in.dmCollate == 0 || in.dmCollate == 1)) dm.dmCollate = in.dmCollate;
  // A mode that asks for a quality of 300 and says nothing of the vertical resolution gets 300 by
  // 300, not 300 by the default 600.
  if (in.dmPrintQuality > 0 && dm.dmYResolution != dm.dmPrintQuality && !(f & DM_YRESOLUTION))
    dm.dmYResolution = dm.dmPrintQuality;
}

// Guards the set of open handles and the handle counter. Like those of OpenHandles and S, the
// object is never deleted, so calls made while the program's statics are being destroyed still
// find it.
std::mutex& SpoolerLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::set<uintptr_t>& OpenHandles() {
  static auto* s = new std::set<uintptr_t>;
  return *s;
}
// Handles are plain numbers, not addresses. Counting upwards keeps a closed handle from matching a
// printer opened later.
uintptr_t gNextPrinterHandle = 0x7E000001u;

struct Settings {
  std::string folder;     // set by the program; "" for the environment or the data folder
  int pictureDpi = -1;    // -1: not yet read from the environment
  std::string lastError;  // Shift-JIS
  std::string lastFile;   // UTF-8
  std::string nextFile;   // the file a person chose for the next document, UTF-8
  // Starts at 1 because StartDocA returns the id, and a result of zero or less means failure to
  // its caller.
  int nextJob = 1;
};
Settings& S() {
  static auto* s = new Settings;
  return *s;
}

// The environment is read once, at the first page that ends, unless TekumaSetPrintPictures has set
// a value before. 0 means no pictures; text that is no number also gives 0, and 900 is held at
// 600.
int PictureDpi() {
  Settings& s = S();
  if (s.pictureDpi < 0) {
    const char* e = std::getenv("TEKUMA_PRINT_PNG_DPI");
    s.pictureDpi = e ? std::max(0, std::min(600, std::atoi(e))) : 0;
  }
  return s.pictureDpi;
}

// Lets a print call record its reason and return in one statement. The text is kept in Shift-JIS,
// which is why callers convert UTF-8 paths before they add them.
int Fail(DWORD code, const std::string& why) {
  S().lastError = why;
  SetLastError(code);
  return SP_ERROR;
}

// A document name as a file name of its own: no folder part, no device or
// hidden name, no characters that Windows file names cannot hold.
std::string SafeName(const char* docName) {
  // Converted first because the second byte of a Shift-JIS character can equal a backslash, as in
  // 表 (0x95 0x5C). In UTF-8 the bytes of a longer character are all 0x80 or above, so the byte
  // test below cannot split one.
  std::string u = docName ? enc::Cp932ToUtf8(docName) : std::string();
  std::string out;
  for (unsigned char ch : u) {
    if (ch < 0x20 || ch == 0x7F || std::strchr("/\\:*?\"<>|", ch))
      out += '_';
    else
      out += (char)ch;
  }
  // Dots and spaces go from both ends, so ".. report " becomes "report". A name of nothing else
  // ends up empty and turns into "document".
  size_t b = 0;
  while (b < out.size() && (out[b] == '.' || out[b] == ' ')) b++;
  size_t e = out.size();
  while (e > b && (out[e - 1] == '.' || out[e - 1] == ' ')) e--;
  out = out.substr(b, e - b);
  // Long names are cut on a character boundary of the UTF-8 text.
  if (out.size() > 200) {
    // If a three-byte character lies at 199 to 201, byte 200 is a continuation byte and the cut
    // moves back to 199, dropping the whole character. 200 bytes leave room for a number and
    // ".pdf" within the usual 255-byte limit of a Linux file name.
    size_t cut = 200;
    while (cut > 0 && ((unsigned char)out[cut] & 0xC0) == 0x80) cut--;
    out.resize(cut);
  }
  return out.empty() ? "document" : out;
}

// The folder of documents without an output path; "" with the reason when there is none to write to.
std::string PrintFolder(DWORD& code, std::string& why) {
  // The folder set by the program wins, then TEKUMA_PRINT_DIR, then XDG_DATA_HOME, then HOME. On
  // failure code and why are filled in and StartDocA hands both to Fail.
  std::string folder = S().folder;
  bool ours = false;
  if (folder.empty()) {
    const char* e = std::getenv("TEKUMA_PRINT_DIR");
    if (e && *e) {
      folder = e;
    } else {
      const char* data = std::getenv("XDG_DATA_HOME");
      const char* home = std::getenv("HOME");
      // A relative XDG_DATA_HOME is passed over, as the result would depend on the current folder.
      if (data && *data == '/')
        folder = std::string(data) + "/tekuma/print";
      else if (home && *home)
        folder = std::string(home) + "/.local/share/tekuma/print";
      else {
        code = ERROR_PATH_NOT_FOUND;
        why = "印刷の出力先フォルダが決まりません (HOME がありません)";
        return "";
      }
      ours = true;
    }
  }
  // The data folder is ours to make; a folder the user named must exist.
  if (ours) kernel::MakeFolders(folder);
  struct stat st;
  // Also catches a data folder that could not be made just above. stat follows links, so a link to
  // a folder is accepted.
  if (stat(folder.c_str(), &st) != 0) {
    code = ERROR_PATH_NOT_FOUND;
    why = "印刷の出力先フォルダがありません: " + enc::Utf8ToCp932(folder);
    return "";
  }
  if (!S_ISDIR(st.st_mode)) {
    code = ERROR_DIRECTORY;
    why = "印刷の出力先はフォルダではありません: " + enc::Utf8ToCp932(folder);
    return "";
  }
  return folder;
}

// One document being printed, held by its printer context from StartDocA until EndDoc, AbortDoc or
// a refusal by the abort procedure. Pages go into tempPath, and finalPath appears only at a
// successful end. Once failed is set, later calls return SP_ERROR without a new message, so the
// first reason stays readable.
struct Job : page::JobBase {
  std::string finalPath;  // UTF-8 Linux path
  std::string namedBase;  // named by the spooler: the folder and document name, without ".pdf"
  std::string tempPath;
  std::unique_ptr<page::Document> doc;
  bool inPage = false;
  bool failed = false;
  int pages = 0;
  int id = 0;
  ~Job() override {
    // A job that did not finish leaves nothing behind.
    doc.reset();
    // EndDoc empties tempPath after the rename, which is what keeps a finished job from unlinking
    // here.
    if (!tempPath.empty()) unlink(tempPath.c_str());
  }
};

page::Sheet SheetOf(const DCObj& dc) {
  page::Sheet s;
  s.dpiX = dc.caps.dpiX;
  s.dpiY = dc.caps.dpiY;
  s.physW = dc.caps.physW;
  s.physH = dc.caps.physH;
  s.offX = dc.caps.offX;
  s.offY = dc.caps.offY;
  s.horzRes = dc.caps.horzRes;
  s.vertRes = dc.caps.vertRes;
  s.paperW10 = dc.caps.paperW10;
  s.paperH10 = dc.caps.paperH10;
  return s;
}

// The gate of the print calls: a handle that is no context, a context of another type and one
// without a recorder give null alike.
std::shared_ptr<DCObj> PrinterDC(HDC h) {
  auto dc = DCOf(h);
  if (!dc || dc->type != DCType::Printer || !dc->recorder) return nullptr;
  return dc;
}

// The cast is unchecked, so a printer context must hold no other kind of job than the Job that
// StartDocA stores.
Job* JobFor(DCObj& dc) { return static_cast<Job*>(page::JobOf(dc)); }

// The first name of a document that the print folder does not hold yet:
// "<base>.pdf", else "<base>-2.pdf", "<base>-3.pdf" and on. A document
// printed before is never replaced.
std::string FreeDocumentPath(const std::string& base) {
  struct stat st;
  std::string path = base + ".pdf";
  // lstat looks at a link itself, so a name held by a link that leads nowhere counts as taken too.
  for (int n = 2; lstat(path.c_str(), &st) == 0 && n < 100000; ++n) path = base + "-" + std::to_string(n) + ".pdf";
  return path;
}

// The picture file of page n beside the document.
std::string PicturePath(const std::string& pdf, int n) {
  std::string base = pdf;
  // "report.pdf" and page 2 give "report-2.png". The ending is matched in either case, and a path
  // without it keeps its whole name before the number.
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".pdf") == 0) base.resize(base.size() - 4);
  return base + "-" + std::to_string(n) + ".png";
}

}  // namespace

// Works out the page geometry from the defaults plus the caller's mode; a null mode means plain A4
// at 600 dpi. That sheet is 4961 by 7016 dots, with 100 dots of margin on each side, which leaves
// 4761 by 6816 to draw on.
DeviceCaps VirtualPrinterCaps(const DEVMODEA* mode) {
  DEVMODEA dm;
  DefaultMode(dm);
  if (mode) Merge(dm, *mode);
  DeviceCaps c;
  c.technology = DT_RASPRINTER;
  int wmm = dm.dmPaperWidth, hmm = dm.dmPaperLength;
  if (const Paper* p = FindPaper(dm.dmPaperSize)) {
    wmm = p->w;
    hmm = p->h;
  }
  // Swapped before the conversion to dots, so both the dots and the paper size in tenths describe
  // the turned sheet: A4 becomes 2970 by 2100.
  if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(wmm, hmm);
  c.dpiX = dm.dmPrintQuality;
  c.dpiY = dm.dmYResolution;
  // An inch is 254 tenths of a millimetre: 2100 * 600 / 254 is 4960.6 and rounds to 4961. The
  // product is made in 64 bits.
  c.physW = RoundDiv((int64_t)wmm * c.dpiX, 254);
  c.physH = RoundDiv((int64_t)hmm * c.dpiY, 254);
  c.paperW10 = wmm, c.paperH10 = hmm;
  // The margin that cannot be printed on is a sixth of an inch: 100 dots at 600 dpi, 50 at 300.
  c.offX = c.dpiX / 6;
  c.offY = c.dpiY / 6;
  c.horzRes = c.physW - 2 * c.offX;
  c.vertRes = c.physH - 2 * c.offY;
  c.bitsPixel = 24;
  return c;
}

}  // namespace gdi_impl

using namespace gdi_impl;

BOOL OpenPrinterA(LPSTR name, HANDLE* printer, LPPRINTER_DEFAULTSA) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  // The caller's handle is already null here, so a refused name leaves no stale value in it.
  if (!IsVirtualPrinter(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(SpoolerLock());
  uintptr_t h = gNextPrinterHandle++;
  OpenHandles().insert(h);
  *printer = (HANDLE)h;
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  std::lock_guard<std::mutex> g(SpoolerLock());
  // erase finds nothing for a handle that was not opened or was closed before, so a second close
  // fails with ERROR_INVALID_HANDLE.
  if (OpenHandles().erase((uintptr_t)printer) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LONG DocumentPropertiesA(HWND, HANDLE printer, LPSTR device, DEVMODEA* out, DEVMODEA* in, DWORD mode) {
  bool open;
  {
    std::lock_guard<std::mutex> g(SpoolerLock());
    open = OpenHandles().count((uintptr_t)printer) != 0;
  }
  // Without an open handle, a null one will do if the device name is that of the virtual printer.
  if (!open && !(printer == nullptr && IsVirtualPrinter(device))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  const LONG size = (LONG)sizeof(DEVMODEA) + TEKUMA_PRINTER_EXTRA;
  // Tells the caller how large a buffer to bring: the 156 fixed bytes plus the extra ones.
  // DM_OUT_BUFFER below fills that whole length without a check.
  if (mode == 0) return size;
  // The result is put together in a local copy, so in and out may be the same buffer. No dialog is
  // shown, whatever mode asks for.
  DEVMODEA dm;
  DefaultMode(dm);
  if ((mode & DM_IN_BUFFER) && in) Merge(dm, *in);
  if (mode & DM_OUT_BUFFER) {
    if (!out) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    std::memcpy(out, &dm, sizeof dm);
    unsigned char* extra = reinterpret_cast<unsigned char*>(out) + sizeof dm;
    std::memset(extra, 0, TEKUMA_PRINTER_EXTRA);
    std::memcpy(extra, kExtraMagic, 4);
    extra[4] = 1;  // version
  }
  return 1;  // IDOK
}

// With a null out the list queries just return their count, so a caller can ask once for the count
// and again for the data. Values go in through memcpy because out is a char buffer that need not
// be aligned.
int DeviceCapabilitiesA(LPCSTR device, LPCSTR, WORD capability, LPSTR out, const DEVMODEA*) {
  if (!IsVirtualPrinter(device)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  auto putWord = [&](int i, WORD v) { std::memcpy(out + 2 * i, &v, 2); };
  auto putLong = [&](int i, LONG v) { std::memcpy(out + 4 * i, &v, 4); };
  switch (capability) {
    case DC_FIELDS: return (int)kFields;
    case DC_PAPERS:
      if (out)
        for (int i = 0; i < kPaperCount; i++) putWord(i, (WORD)kPapers[i].id);
      return kPaperCount;
    case DC_PAPERSIZE:
      if (out)
        for (int i = 0; i < kPaperCount; i++) {
          // Each paper is a pair of 4-byte numbers, width then height, so entry 1 fills bytes 8 to
          // 15.
          putLong(2 * i, kPapers[i].w);
          putLong(2 * i + 1, kPapers[i].h);
        }
      return kPaperCount;
    case DC_PAPERNAMES:
      if (out)
        for (int i = 0; i < kPaperCount; i++) {
          // Names sit in fixed slots of 64 bytes, cleared first so that the rest of a slot is
          // zero.
          std::memset(out + 64 * i, 0, 64);
          sjis::CopyBounded(out + 64 * i, 64, kPapers[i].name);
        }
      return kPaperCount;
    case DC_BINS:
      if (out) putWord(0, DMBIN_AUTO);
      return 1;
    case DC_BINNAMES:
      if (out) {
        std::memset(out, 0, 24);
        sjis::CopyBounded(out, 24, "自動選択");
      }
      return 1;
    case DC_ENUMRESOLUTIONS:
      if (out) {
        // Pairs of horizontal and vertical dpi; the return value counts pairs, not numbers. Merge
        // accepts these same two resolutions.
        putLong(0, 600);
        putLong(1, 600);
        putLong(2, 300);
        putLong(3, 300);
      }
      return 2;
    case DC_MINEXTENT: return (int)MAKELONG(1000, 1000);
    // Width in the low word, length in the high one; this is the A0 sheet of the table.
    case DC_MAXEXTENT: return (int)MAKELONG(8410, 11890);
    case DC_DUPLEX: return 0;
    case DC_SIZE: return (int)sizeof(DEVMODEA);
    case DC_EXTRA: return TEKUMA_PRINTER_EXTRA;
    case DC_VERSION: return DM_SPECVERSION;
    // Has to agree with dmDriverVersion in DefaultMode.
    case DC_DRIVER: return 0x0100;
    case DC_TRUETYPE: return DCTT_DOWNLOAD;
    case DC_ORIENTATION: return 90;
    // The same upper limit that Merge puts on dmCopies.
    case DC_COPIES: return 999;
    case DC_FILEDEPENDENCIES: return 0;
    default: SetLastError(ERROR_NOT_SUPPORTED); return -1;
  }
}

// Chooses where the document will end up, opens a temporary file in that folder and gives the
// context a Job. The destination is the caller's output path, else the file set by
// TekumaSetNextPrintFile, else a free name in the print folder. A context holds one job at a time,
// so a second start before EndDoc or AbortDoc fails.
int StartDocA(HDC h, const DOCINFOA* info) {
  auto dc = PrinterDC(h);
  S().lastError.clear();
  if (!dc) return Fail(ERROR_INVALID_HANDLE, "印刷できない描画先です");
  if (!info) return Fail(ERROR_INVALID_PARAMETER, "文書の情報がありません");
  if (JobFor(*dc)) return Fail(ERROR_INVALID_PARAMETER, "印刷中の文書があります");
  std::string finalPath, namedBase;
  // A port name ("FILE:", "LPT1:") names no file: the document goes to the print folder.
  bool port = false;
  if (info->lpszOutput && *info->lpszOutput) {
    size_t n = std::strlen(info->lpszOutput);
    // "LPT1:" counts as a port, "C:" is too short and a text with a slash is a path. The backslash
    // is searched with the Shift-JIS helper because that byte can also be the second half of a
    // character.
    port = info->lpszOutput[n - 1] == ':' && !sjis::FindChar(info->lpszOutput, '\\') &&
           !std::strchr(info->lpszOutput, '/') && n > 2;
  }
  if (info->lpszOutput && *info->lpszOutput && !port) {
    winpath::LinuxPath lp;
    DWORD e = winpath::ToLinux(info->lpszOutput, lp);
    if (e) return Fail(e, std::string("印刷の出力先が正しくありません: ") + info->lpszOutput);
    if (!lp.parentExists)
      return Fail(ERROR_PATH_NOT_FOUND, std::string("印刷の出力先フォルダがありません: ") + info->lpszOutput);
    finalPath = lp.path;
  } else if (!S().nextFile.empty()) {
    // The file a person chose (and agreed to replace): that name exactly.
    finalPath = S().nextFile;
    // The choice holds for one document. An explicit output path leaves it waiting for the next.
    S().nextFile.clear();
  } else {
    DWORD code = 0;
    std::string why;
    std::string folder = PrintFolder(code, why);
    if (folder.empty()) return Fail(code, why);
    namedBase = folder + "/" + SafeName(info->lpszDocName);
    finalPath = FreeDocumentPath(namedBase);
  }
  struct stat st;
  // Checked now, so the caller learns of it before pages are drawn and not at EndDoc.
  if (stat(finalPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Fail(ERROR_ACCESS_DENIED, "印刷の出力先はフォルダです: " + enc::Utf8ToCp932(finalPath));
  // The document is written beside its name and takes the name at the end.
  size_t slash = finalPath.rfind('/');
  // The same folder keeps the temporary file on the same file system, which a rename needs. For
  // "/a.pdf" the slash itself is kept, and a bare name means the current folder.
  std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash == 0 ? 1 : slash);
  std::string tmpl = folder + "/.tekuma-print-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  int fd = -1;
  for (int tries = 0; tries < 8 && fd < 0; tries++) {
    // mkstemp overwrites the X characters, so each new try needs the template put back. The final
    // zero of buf is outside the copied range and stays.
    std::copy(tmpl.begin(), tmpl.end(), buf.begin());
    fd = mkstemp(buf.data());
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    DWORD code = errno == EACCES || errno == EPERM || errno == EROFS ? ERROR_ACCESS_DENIED
                 : errno == ENOSPC                                   ? ERROR_DISK_FULL
                 : errno == ENOENT || errno == ENOTDIR               ? ERROR_PATH_NOT_FOUND
                                                                     : ERROR_CANNOT_MAKE;
    return Fail(code, "印刷の出力先フォルダに書き込めません: " + enc::Utf8ToCp932(folder));
  }
  auto job = std::make_unique<Job>();
  job->tempPath = buf.data();
  job->finalPath = finalPath;
  job->namedBase = namedBase;
  std::string why;
  // If this fails, the descriptor is closed here and ~Job unlinks the temporary file, since
  // tempPath is already set.
  job->doc = page::OpenPdf(fd, info->lpszDocName ? enc::Cp932ToUtf8(info->lpszDocName) : std::string(), why);
  if (!job->doc) {
    close(fd);
    return Fail(ERROR_CANNOT_MAKE, "印刷の文書を作れません: " + why);
  }
  job->id = S().nextJob++;
  // Starts over well below the largest int, so the id never overflows or turns negative.
  if (S().nextJob > 0x7FFF0000) S().nextJob = 1;
  // Kept aside because job is empty after the move below.
  int id = job->id;
  page::ClearPage(*dc);
  page::SetJob(*dc, std::move(job));
  return id;
}

int StartPage(HDC h) {
  auto dc = PrinterDC(h);
  if (!dc) return Fail(ERROR_INVALID_HANDLE, "印刷できない描画先です");
  Job* job = JobFor(*dc);
  if (!job || job->inPage) return Fail(ERROR_INVALID_PARAMETER, "印刷の文書が始まっていません");
  // An earlier page could not be written; its message is left in place.
  if (job->failed) return SP_ERROR;
  page::ClearPage(*dc);  // what was drawn between pages is not printed
  job->inPage = true;
  return 1;
}

// Takes the recorded drawing off the context, adds it to the PDF, writes the optional picture and
// then asks the abort procedure whether to go on. EndDoc also calls this for a page left open.
int EndPage(HDC h) {
  auto dc = PrinterDC(h);
  if (!dc) return Fail(ERROR_INVALID_HANDLE, "印刷できない描画先です");
  Job* job = JobFor(*dc);
  if (!job || !job->inPage) return Fail(ERROR_INVALID_PARAMETER, "印刷のページが始まっていません");
  job->inPage = false;
  // Taken even when the job has failed, so the drawing does not stay behind in the context.
  page::Page pg = page::TakePage(*dc);
  if (job->failed) return SP_ERROR;
  page::Sheet sheet = SheetOf(*dc);
  if (!page::AddPdfPage(*job->doc, sheet, pg)) {
    job->failed = true;
    return Fail(ERROR_WRITE_FAULT, "印刷の文書に書き込めません: " + enc::Utf8ToCp932(job->finalPath));
  }
  // Counted before the picture is named, so the first page gets "-1.png".
  job->pages++;
  int dpi = PictureDpi();
  if (dpi > 0) {
    std::string why;
    std::string png = PicturePath(job->finalPath, job->pages);
    if (!page::WritePagePng(sheet, pg, dpi, png, why)) {
      job->failed = true;
      return Fail(ERROR_WRITE_FAULT, "ページの画像を書き込めません: " + enc::Utf8ToCp932(png));
    }
  }
  void** slot = page::AbortSlot(*dc);
  ABORTPROC abort = slot ? reinterpret_cast<ABORTPROC>(*slot) : nullptr;
  // The procedure is the program's own code and may end the job itself, so job is not used after
  // this call. A zero answer drops the document, and SP_APPABORT tells a refusal from an error.
  if (abort && !abort(h, 0)) {
    page::SetJob(*dc, nullptr);
    S().lastError = "印刷は中止されました";
    SetLastError(ERROR_SUCCESS);
    return SP_APPABORT;
  }
  return 1;
}

int EndDoc(HDC h) {
  auto dc = PrinterDC(h);
  if (!dc) return Fail(ERROR_INVALID_HANDLE, "印刷できない描画先です");
  Job* job = JobFor(*dc);
  if (!job) return Fail(ERROR_INVALID_PARAMETER, "印刷の文書が始まっていません");
  if (job->inPage && EndPage(h) <= 0) {
    page::SetJob(*dc, nullptr);
    return SP_ERROR;
  }
  // Fetched again because the abort procedure may have run inside EndPage and dropped the job.
  job = JobFor(*dc);
  if (!job || job->failed) {
    page::SetJob(*dc, nullptr);
    return SP_ERROR;
  }
  std::string why;
  // The PDF has to be complete before CommitTemp gives it its final name, so a failure here skips
  // the rename.
  bool ok = page::ClosePdf(std::move(job->doc), why);
  // A document of that name that came meanwhile stays too.
  if (!job->namedBase.empty()) job->finalPath = FreeDocumentPath(job->namedBase);
  // Flushed, given the user's permissions for a new file, renamed and the folder flushed.
  if (ok && !kernel::CommitTemp(job->tempPath, job->finalPath)) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) {
    // Copied first, as job must not be used once SetJob has taken it from the context.
    std::string path = job->finalPath;
    page::SetJob(*dc, nullptr);
    return Fail(ERROR_WRITE_FAULT, "印刷の文書を書き終えられません: " + enc::Utf8ToCp932(path) + " (" + why + ")");
  }
  // Must come before the job is dropped, or ~Job would still try to unlink the temporary name.
  job->tempPath.clear();
  S().lastFile = job->finalPath;
  page::SetJob(*dc, nullptr);
  return 1;
}

int AbortDoc(HDC h) {
  auto dc = PrinterDC(h);
  if (!dc || !JobFor(*dc)) return SP_ERROR;
  // Dropping the unfinished job is what removes its temporary file, through ~Job. The recorded
  // drawing is cleared separately.
  page::SetJob(*dc, nullptr);
  page::ClearPage(*dc);
  return 1;
}

int SetAbortProc(HDC h, ABORTPROC proc) {
  auto dc = PrinterDC(h);
  if (!dc) return SP_ERROR;
  // The procedure serves every job of the context from now on.
  void** slot = page::AbortSlot(*dc);
  if (!slot) return SP_ERROR;
  *slot = reinterpret_cast<void*>(proc);
  return 1;
}

int ExtEscape(HDC h, int escape, int inSize, LPCSTR in, int outSize, LPSTR out) {
  // Escape is not given the size of the output buffer, so the room for the POINT these two queries
  // return is checked here.
  if ((escape == GETPRINTINGOFFSET || escape == GETPHYSPAGESIZE) && (!out || outSize < (int)sizeof(POINT))) return 0;
  return Escape(h, escape, inSize, in, out);
}

// Null or "" goes back to the environment and the data folder.
void TekumaSetPrintFolder(const char* utf8Folder) { S().folder = utf8Folder ? utf8Folder : ""; }

// Looks at the same two sources PrintFolder tries first. False means documents would go to the
// data folder.
bool TekumaPrintFolderNamed() {
  const char* e = std::getenv("TEKUMA_PRINT_DIR");
  return !S().folder.empty() || (e && *e);
}

void TekumaSetNextPrintFile(const char* utf8Path) { S().nextFile = utf8Path ? utf8Path : ""; }

// Any value set here is 0 or more, so PictureDpi no longer looks at the environment.
void TekumaSetPrintPictures(int dpi) { S().pictureDpi = std::max(0, std::min(600, dpi)); }

// The pointer leads into the stored text and holds until that changes; StartDocA clears it, so
// copy what must last.
const char* TekumaLastPrintError() { return S().lastError.c_str(); }

const char* TekumaLastPrintedFile() { return S().lastFile.c_str(); }
