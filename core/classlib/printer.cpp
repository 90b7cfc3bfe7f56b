// The printer object: the default printer from win.ini, its device mode
// from the spooler, the print-setup dialog, single settings, the paper data
// from the driver's capabilities, and the settings saved as one block.
#include "core/classlib/printer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/containers.h"
#include "core/classlib/input.h"
#include "core/classlib/window.h"

// Looked up at its first use: a program that never prints (a converter, a
// project load) reads no win.ini and makes no printer context at its start.
C_PRINTER Printer{C_PRINTER::Deferred{}};

namespace {

// The fixed part of a device mode, and the least of it that holds the fields read here.
const int kFixed = (int)sizeof(DEVMODEA);
// The last field in the table below, dmTTOption, starts at 66 and ends at 68, inside these 70
// bytes.
const int kLeastMode = 70;
// A saved block keeps this much room behind the mode for the device names.
const int kNamesRoom = 80;

// One field of the device mode per flag, in the order of the flags.
struct FieldOf {
  LONG flag;
  size_t offset;
  // False for fields that Query() passes over; Modify() writes them all the same.
  bool queried;
};
// Each entry is a 16-bit field. The order matters to Query(): when several flags are given, the
// last matching entry supplies the answer.
const FieldOf kFieldsOf[] = {
    {DM_ORIENTATION, offsetof(DEVMODEA, dmOrientation), true},
    {DM_PAPERSIZE, offsetof(DEVMODEA, dmPaperSize), true},
    {DM_PAPERLENGTH, offsetof(DEVMODEA, dmPaperLength), false},
    {DM_PAPERWIDTH, offsetof(DEVMODEA, dmPaperWidth), false},
    {DM_SCALE, offsetof(DEVMODEA, dmScale), true},
    {DM_COPIES, offsetof(DEVMODEA, dmCopies), true},
    {DM_DEFAULTSOURCE, offsetof(DEVMODEA, dmDefaultSource), true},
    {DM_PRINTQUALITY, offsetof(DEVMODEA, dmPrintQuality), true},
    {DM_COLOR, offsetof(DEVMODEA, dmColor), true},
    {DM_DUPLEX, offsetof(DEVMODEA, dmDuplex), true},
    {DM_YRESOLUTION, offsetof(DEVMODEA, dmYResolution), true},
    {DM_TTOPTION, offsetof(DEVMODEA, dmTTOption), true},
};

int Word(const void* p, size_t at) {
  // Read byte by byte, low byte first, so p + at needs no alignment: 0x9C 0x00 gives 156.
  const unsigned char* b = static_cast<const unsigned char*>(p) + at;
  return b[0] | b[1] << 8;
}

// The bytes of a mode that can be trusted: its stated size and extra bytes,
// within the memory that holds it; 0 for what is no device mode.
int ModeBytes(const void* mode, size_t have, bool withExtra) {
  if (!mode || have < (size_t)kLeastMode) return 0;
  int size = Word(mode, offsetof(DEVMODEA, dmSize));
  int extra = Word(mode, offsetof(DEVMODEA, dmDriverExtra));
  if (size < kLeastMode || (size_t)size > have) return 0;
  int total = withExtra ? size + extra : size;
  // With 300 bytes at hand, a size of 156 and 200 extra bytes make 356, which is too much, so only
  // the 156 are accepted. A size that itself exceeds the memory was refused above.
  return (size_t)total <= have ? total : size;
}

// The scratch buffers of the paper lists, made once for the whole library.
C_BUFFER& PaperIds() {
  static C_BUFFER b;
  return b;
}
C_BUFFER& PaperSizes() {
  static C_BUFFER b;
  return b;
}
C_BUFFER& PaperNames() {
  static C_BUFFER b;
  return b;
}

// Copies one name out of a device-names block, bounded by the block.
void NameOut(const char* block, size_t have, WORD offset, char* out, size_t outSize) {
  out[0] = 0;
  if (offset >= have) return;
  // A name without a terminator ends at the end of the block instead of running past it.
  size_t len = strnlen(block + offset, have - offset);
  sjis::CopyBounded(out, outSize, block + offset, len);
}

}  // namespace

C_PRINTER::C_PRINTER() { Init(); }

C_PRINTER::C_PRINTER(Deferred) : m_ready(false) {}

C_PRINTER::~C_PRINTER() {
  if (m_hdc) {
    RestoreDC(m_hdc, m_saved);
    DeleteDC(m_hdc);
  }
  if (m_devMode) GlobalFree(m_devMode);
  if (m_devNames) GlobalFree(m_devNames);
}

// The order is binding: the names come first, since the names block and the spooler lookup use
// them, and the device context needs the mode that GetDevMode() fetched. Blocks and context of an
// earlier printer are released by the steps that replace them, so this can be called again at any
// time to return to the default printer.
void C_PRINTER::Init() {
  m_ready = true;
  GetPrinter();
  LoadDriver();
  SetDevNames();
  GetDevMode();
  CreateDCA();
  m_paperMarker = 0;
}

void C_PRINTER::GetPrinter() {
  char buf[80];
  // The entry has the form "device,driver,port". Without one the buffer is empty, and so are all
  // three names.
  GetProfileStringA("windows", "device", "", buf, sizeof buf);
  SetInfo(buf);
}

void C_PRINTER::SetInfo(char* text) {
  m_device[0] = m_driver[0] = m_port[0] = 0;
  if (!text) return;
  // The text with a comma after it, so that every field ends at one.
  std::string s = std::string(text) + ",";
  char* names[3] = {m_device, m_driver, m_port};
  size_t sizes[3] = {sizeof m_device, sizeof m_driver, sizeof m_port};
  int field = 0;
  size_t start = 0;
  // "Laser A,winspool,LPT1:" gives m_device "Laser A", m_driver "winspool" and m_port "LPT1:".
  // Missing fields stay empty, and text after the third is ignored.
  for (size_t i = 0; i < s.size() && field < 3;) {
    unsigned char c = (unsigned char)s[i];
    // A double-byte character is stepped over whole, so its second byte is not tested as a
    // separator.
    if (sjis::IsLead(c) && i + 1 < s.size()) {
      i += 2;
      continue;
    }
    if (c == ',') {
      sjis::CopyBounded(names[field], sizes[field], s.c_str() + start, i - start);
      field++;
      i++;
      while (i < s.size() && s[i] == ' ') i++;
      start = i;
      continue;
    }
    i++;
  }
}

void C_PRINTER::SetDevNames() {
  if (m_devNames) GlobalFree(m_devNames);
  m_devNames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  if (!m_devNames) return;
  char* p = static_cast<char*>(GlobalLock(m_devNames));
  DEVNAMES dn;
  // DEVNAMES is four words, so the texts start at byte 8. With driver "winspool" and device "Laser
  // A" the device is at 8 + 8 + 1 = 17 and the port at 17 + 7 + 1 = 25.
  dn.wDriverOffset = 8;
  dn.wDeviceOffset = (WORD)(8 + std::strlen(m_driver) + 1);
  dn.wOutputOffset = (WORD)(dn.wDeviceOffset + std::strlen(m_device) + 1);
  dn.wDefault = 0;
  std::memcpy(p, &dn, sizeof dn);
  std::strcpy(p + dn.wDriverOffset, m_driver);
  std::strcpy(p + dn.wDeviceOffset, m_device);
  std::strcpy(p + dn.wOutputOffset, m_port);
  GlobalUnlock(m_devNames);
}

void C_PRINTER::GetDevNames() {
  if (m_devNames) {
    const char* p = static_cast<const char*>(GlobalLock(m_devNames));
    size_t have = GlobalSize(m_devNames);
    // A block too short for its header leaves the device and port names as they were.
    if (p && have >= sizeof(DEVNAMES)) {
      DEVNAMES dn;
      std::memcpy(&dn, p, sizeof dn);
      NameOut(p, have, dn.wDriverOffset, m_driver, sizeof m_driver);
      NameOut(p, have, dn.wDeviceOffset, m_device, sizeof m_device);
      NameOut(p, have, dn.wOutputOffset, m_port, sizeof m_port);
    }
    if (p) GlobalUnlock(m_devNames);
  }
  // Whatever driver the block named, this is the name CreateDCA() passes on from here.
  std::strcpy(m_driver, "WINSPOOL");
}

void C_PRINTER::LoadDriver() {}

void C_PRINTER::GetDevMode() {
  if (m_devMode) GlobalFree(m_devMode);
  m_devMode = nullptr;
  HANDLE h = nullptr;
  // On failure m_devMode stays null, and CreateDCA() then makes no context.
  if (!OpenPrinterA(m_device, &h, nullptr)) return;
  // With mode 0 the call only answers the bytes needed, the driver's private data included, which
  // is more than sizeof(DEVMODEA).
  LONG size = DocumentPropertiesA(nullptr, h, m_device, nullptr, nullptr, 0);
  if (size > 0) {
    m_devMode = GlobalAlloc(GMEM_MOVEABLE, (size_t)size);
    if (m_devMode) {
      auto* dm = static_cast<DEVMODEA*>(GlobalLock(m_devMode));
      reinterpret_cast<char*>(dm)[0] = 0;
      LONG got = DocumentPropertiesA(nullptr, h, m_device, dm, nullptr, DM_OUT_BUFFER);
      GlobalUnlock(m_devMode);
      if (got < 0) {
        GlobalFree(m_devMode);
        m_devMode = nullptr;
      }
    }
  }
  ClosePrinter(h);
}

void C_PRINTER::CreateDCA() {
  // The old context is deleted even when no new one can be made, so a handle obtained before this
  // call is no longer valid.
  if (m_hdc) {
    RestoreDC(m_hdc, m_saved);
    DeleteDC(m_hdc);
    m_hdc = nullptr;
  }
  if (!m_devMode) return;
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(m_devMode));
  if (dm && ModeBytes(dm, GlobalSize(m_devMode), false)) {
    m_hdc = ::CreateDCA(m_driver, m_device, "", dm);
    // The saved level is what RestoreDC goes back to before the context is deleted, which takes
    // out objects selected since.
    if (m_hdc) m_saved = SaveDC(m_hdc);
  }
  GlobalUnlock(m_devMode);
}

HDC C_PRINTER::DC() {
  Ready();
  // Without a context the default printer is looked up afresh. Otherwise the context is rebuilt
  // from the current mode, which is how changes made by Modify() reach it. Either way the handle
  // from an earlier call is gone, so callers must not keep one across calls.
  if (!m_hdc)
    Init();
  else
    CreateDCA();
  return m_hdc;
}

int C_PRINTER::PrinterDialog(C_WINDOW* owner, unsigned int) {
  Ready();
  // Rebuilt from the current names, so that the dialog opens on the printer this object holds.
  SetDevNames();
  std::memset(&m_pd, 0, sizeof m_pd);
  m_pd.lStructSize = sizeof m_pd;
  m_pd.hwndOwner = owner ? owner->Hwnd() : App.Hwnd();
  // The system's default printer, without a dialog.
  PRINTDLGA def{};
  def.lStructSize = sizeof def;
  def.hwndOwner = m_pd.hwndOwner;
  // PD_RETURNDEFAULT requires both handles to be null on entry, as they are in the zeroed
  // structure. The two blocks it returns belong to the caller and are freed or taken over below.
  def.Flags = PD_RETURNDEFAULT;
  bool haveDefault = PrintDlgA(&def) != 0;
  bool useDefaultNames = false, useDefaultMode = false;
  if (haveDefault && def.hDevNames) {
    const char* p = static_cast<const char*>(GlobalLock(def.hDevNames));
    size_t have = GlobalSize(def.hDevNames);
    char device[41], port[22];
    device[0] = port[0] = 0;
    if (p && have >= sizeof(DEVNAMES)) {
      DEVNAMES dn;
      std::memcpy(&dn, p, sizeof dn);
      NameOut(p, have, dn.wDeviceOffset, device, sizeof device);
      NameOut(p, have, dn.wOutputOffset, port, sizeof port);
    }
    if (p) GlobalUnlock(def.hDevNames);
    // Both device and port must match, as the same device name can be present on two ports.
    if (std::strcmp(device, m_device) == 0 && std::strcmp(port, m_port) == 0) {
      useDefaultNames = true;
      // The default settings when this object's fixed part equals them.
      const void* a = m_devMode ? GlobalLock(m_devMode) : nullptr;
      const void* b = def.hDevMode ? GlobalLock(def.hDevMode) : nullptr;
      // Both blocks must be large enough before kFixed bytes are compared. Differences in the
      // driver's private bytes beyond them do not count.
      if (a && b && GlobalSize(m_devMode) >= (size_t)kFixed && GlobalSize(def.hDevMode) >= (size_t)kFixed)
        useDefaultMode = std::memcmp(a, b, kFixed) == 0;
      if (a) GlobalUnlock(m_devMode);
      if (b) GlobalUnlock(def.hDevMode);
      if (!m_devMode) useDefaultMode = true;
    }
  }
  m_pd.hDevNames = useDefaultNames ? def.hDevNames : m_devNames;
  m_pd.hDevMode = useDefaultMode ? def.hDevMode : m_devMode;
  // Kept because the dialog may free or replace these blocks and put new handles into m_pd; the
  // old values must not be freed again afterwards.
  HGLOBAL passedMode = m_pd.hDevMode, passedNames = m_pd.hDevNames;
  Ime.Close();
  m_pd.Flags = PD_PRINTSETUP;
  BOOL ok = PrintDlgA(&m_pd);
  // 0 here together with a failed dialog means that the user cancelled.
  m_error = CommDlgExtendedError();
  if (!ok) {
    // Nothing changes; the default's blocks go.
    if (def.hDevMode) GlobalFree(def.hDevMode);
    if (def.hDevNames) GlobalFree(def.hDevNames);
    return 0;
  }
  // The blocks given to the dialog are its own now (kept or replaced by it); the others go.
  auto drop = [&](HGLOBAL h) {
    // Suppose the default's mode was passed and the dialog kept it: m_devMode is neither passed
    // nor returned and is freed, while def.hDevMode is spared and becomes the new m_devMode.
    if (h && h != passedMode && h != passedNames && h != m_pd.hDevMode && h != m_pd.hDevNames) GlobalFree(h);
  };
  drop(m_devMode);
  drop(m_devNames);
  drop(def.hDevMode);
  drop(def.hDevNames);
  m_devMode = m_pd.hDevMode;
  m_devNames = m_pd.hDevNames;
  // Must precede CreateDCA(), which opens the printer by these names.
  GetDevNames();
  CreateDCA();
  m_paperMarker = 0;
  return 1;
}

// Answers 0 when there is no mode, when the mode is too short for the field or when the field is
// not queried, so 0 does not prove a stored 0. For DM_ORIENTATION | DM_COPIES the result is the
// copies, the later table entry.
int C_PRINTER::Query(LONG flags) {
  Ready();
  if (!m_devMode) Init();
  if (!m_devMode) return 0;
  const char* dm = static_cast<const char*>(GlobalLock(m_devMode));
  if (!dm) return 0;
  int have = ModeBytes(dm, GlobalSize(m_devMode), false);
  int result = 0;
  for (const FieldOf& f : kFieldsOf)
    if (f.queried && (flags & f.flag) && (int)f.offset + 2 <= have) {
      // Signed, because a print quality can be negative, such as DMRES_HIGH (-4).
      SHORT v;
      std::memcpy(&v, dm + f.offset, 2);
      result = v;
    }
  GlobalUnlock(m_devMode);
  return result;
}

// Writes the same value, cut to 16 bits, into each field flagged, so fields with different values
// need separate calls. The device context is not touched; DC() rebuilds it.
void C_PRINTER::Modify(int flags, int value) {
  Ready();
  if (!m_devMode) return;
  char* dm = static_cast<char*>(GlobalLock(m_devMode));
  if (!dm) return;
  int have = ModeBytes(dm, GlobalSize(m_devMode), false);
  SHORT v = (SHORT)value;
  for (const FieldOf& f : kFieldsOf)
    if ((flags & f.flag) && (int)f.offset + 2 <= have) std::memcpy(dm + f.offset, &v, 2);
  GlobalUnlock(m_devMode);
  // Zero makes the paper accessors read the driver's lists again. Orientation belongs here because
  // m_orientName is cached with the paper data.
  if (flags & (DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH)) m_paperMarker = 0;
}

DWORD C_PRINTER::Error() {
  Ready();
  return m_error;
}

int C_PRINTER::PaperSize() {
  Ready();
  int paper = Query(DM_PAPERSIZE);
  m_paperWidth = 0;
  bool found = false;
  const DEVMODEA* dm = m_devMode ? static_cast<const DEVMODEA*>(GlobalLock(m_devMode)) : nullptr;
  // Without an output buffer the driver answers only the number of papers, from which the buffers
  // are sized.
  int n = DeviceCapabilitiesA(m_device, m_port, DC_PAPERS, nullptr, dm);
  bool list = n > 0 && n != 65535;
  if (list) {
    C_BUFFER& ids = PaperIds();
    C_BUFFER& sizes = PaperSizes();
    C_BUFFER& names = PaperNames();
    // Per paper the driver writes a 2-byte id, an 8-byte size and a 64-byte name: 20 papers need
    // 40, 160 and 1280 bytes.
    ids.Init((unsigned)n * 2);
    sizes.Init((unsigned)n * 8);
    names.Init((unsigned)n * 64);
    // The lists are parallel, entry i of each describing the same paper, so all three must come
    // back with the same count.
    if (ids.Ptr() && sizes.Ptr() && names.Ptr() &&
        DeviceCapabilitiesA(m_device, m_port, DC_PAPERS, ids.Ptr(), dm) == n &&
        DeviceCapabilitiesA(m_device, m_port, DC_PAPERSIZE, sizes.Ptr(), dm) == n &&
        DeviceCapabilitiesA(m_device, m_port, DC_PAPERNAMES, names.Ptr(), dm) == n) {
      for (int i = 0; i < n && !found; i++) {
        WORD id;
        std::memcpy(&id, ids.Ptr() + 2 * i, 2);
        if ((int)id != paper) continue;
        int32_t wl[2];
        std::memcpy(wl, sizes.Ptr() + 8 * i, 8);
        m_paperWidth = wl[0];
        m_paperLength = wl[1];
        // A name that fills its 64-byte slot has no terminator, hence the bounded length.
        sjis::CopyBounded(m_paperName, sizeof m_paperName, names.Ptr() + 64 * i, strnlen(names.Ptr() + 64 * i, 64));
        found = true;
      }
    }
    ids.Term();
    sizes.Term();
    names.Term();
  }
  if (dm) GlobalUnlock(m_devMode);
  if (list) std::strcpy(m_orientName, Orientation() == DMORIENT_PORTRAIT ? "縦" : "横");
  if (!found) {
    // A4 in tenths of a millimetre, the unit of the driver's list, stands in when the paper is not
    // found.
    m_paperWidth = 2100;
    m_paperLength = 2970;
  }
  // A paper id of 0 leaves the marker at 0, so the next accessor reads the lists again.
  m_paperMarker = (unsigned)paper;
  return paper;
}

int C_PRINTER::Orientation() { return Query(DM_ORIENTATION); }

int C_PRINTER::PaperWidth() {
  Ready();
  if (m_paperMarker == 0) PaperSize();
  // The stored sides are those of the upright sheet. A4 in landscape answers 2970 here and 2100
  // from PaperLength().
  return Orientation() == DMORIENT_PORTRAIT ? m_paperWidth : m_paperLength;
}

int C_PRINTER::PaperLength() {
  Ready();
  if (m_paperMarker == 0) PaperSize();
  return Orientation() == DMORIENT_PORTRAIT ? m_paperLength : m_paperWidth;
}

char* C_PRINTER::PaperName() {
  Ready();
  if (m_paperMarker == 0) PaperSize();
  return m_paperName;
}

char* C_PRINTER::PaperOrientation() {
  Ready();
  if (m_paperMarker == 0) PaperSize();
  return m_orientName;
}

int C_PRINTER::DrawWidth() {
  Ready();
  // The printable width in whole millimetres, unlike PaperWidth() with its tenths. It describes
  // the existing context, so a changed mode shows only after DC().
  m_drawWidth = m_hdc ? GetDeviceCaps(m_hdc, HORZSIZE) : 0;
  return m_drawWidth;
}

int C_PRINTER::DrawLength() {
  Ready();
  m_drawLength = m_hdc ? GetDeviceCaps(m_hdc, VERTSIZE) : 0;
  return m_drawLength;
}

// Lays out the mode, then directly behind it the names block, with zeros after that. SetDevData()
// finds the names by repeating the size calculation, so it must be given the same size. The result
// tells only whether a mode was stored.
int C_PRINTER::GetDevData(char* block, int size) {
  Ready();
  if (!block || size <= 0) return 0;
  std::memset(block, 0, (size_t)size);
  int result = 0, L = 0;
  if (m_devMode) {
    const char* dm = static_cast<const char*>(GlobalLock(m_devMode));
    size_t have = GlobalSize(m_devMode);
    int all = ModeBytes(dm, have, true), fixed = ModeBytes(dm, have, false);
    if (fixed) {
      // For a mode of 156 + 200 bytes, a size of 500 leaves 420, enough for all 356. A size of 400
      // leaves 320, so only the fixed 156 are stored.
      L = size - kNamesRoom >= all ? all : fixed;
      // A block too small even for the fixed part takes what fits.
      L = std::min(L, size);
      std::memcpy(block, dm, (size_t)L);
      result = 1;
    }
    if (dm) GlobalUnlock(m_devMode);
  }
  if (m_devNames && size - L - 1 > 0) {
    const char* dn = static_cast<const char*>(GlobalLock(m_devNames));
    // The last byte of the block is never written, so it keeps the zero from the memset.
    size_t n = std::min<size_t>(GlobalSize(m_devNames), (size_t)(size - L - 1));
    if (dn) std::memcpy(block + L, dn, n);
    if (dn) GlobalUnlock(m_devNames);
  }
  return result;
}

int C_PRINTER::SetDevData(char* block, int size) {
  Ready();
  // A block starting with 0 has no device name, as GetDevData() leaves it when there was no mode;
  // it selects the default printer.
  if (!block || size <= 0 || block[0] == 0) {
    Init();
    return 0;
  }
  // The stored sizes are checked against the block before anything is copied.
  int fixed = ModeBytes(block, (size_t)size, false);
  if (!fixed) {
    Init();
    return 0;
  }
  int L = fixed + Word(block, offsetof(DEVMODEA, dmDriverExtra));
  // The same test as in GetDevData(), as it decides where the names begin. Changing one without
  // the other would make saved blocks unreadable.
  bool whole = size - kNamesRoom >= L;
  if (!whole) L = fixed;
  int namesBytes = size - L;
  if (namesBytes < (int)sizeof(DEVNAMES) + 1) {
    Init();
    return 0;
  }
  HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (size_t)namesBytes);
  if (!names) return 0;
  // One byte less than allocated: the zeroed last byte ends a name that runs up to the end of the
  // block.
  std::memcpy(GlobalLock(names), block + L, (size_t)namesBytes - 1);
  GlobalUnlock(names);
  if (m_devNames) GlobalFree(m_devNames);
  m_devNames = names;
  int result = 0;
  if (whole) {
    HGLOBAL mode = GlobalAlloc(GMEM_MOVEABLE, (size_t)L);
    if (mode) {
      std::memcpy(GlobalLock(mode), block, (size_t)L);
      GlobalUnlock(mode);
      // The old mode is freed only once the new one is filled, so a failed allocation does not
      // lose it here.
      if (m_devMode) GlobalFree(m_devMode);
      m_devMode = mode;
      result = 1;
    }
  } else {
    // The driver's own bytes come from the spooler; the fixed part from the block.
    GetDevNames();
    // Opens the printer by the m_device that GetDevNames() has just taken from the block.
    GetDevMode();
    if (m_devMode) {
      char* dm = static_cast<char*>(GlobalLock(m_devMode));
      size_t have = GlobalSize(m_devMode);
      int own = ModeBytes(dm, have, false);
      if (dm && own) {
        // Only the part both modes have is copied; the driver's private bytes behind it stay those
        // just fetched.
        std::memcpy(dm, block, (size_t)std::min(fixed, own));
        // The mode keeps the size its memory has.
        WORD s = (WORD)own;
        std::memcpy(dm + offsetof(DEVMODEA, dmSize), &s, 2);
        // All memory behind the fixed part counts as driver data: 356 bytes with 156 fixed give
        // 200.
        WORD e = (WORD)(have - (size_t)own);
        std::memcpy(dm + offsetof(DEVMODEA, dmDriverExtra), &e, 2);
        result = 1;
      }
      if (dm) GlobalUnlock(m_devMode);
    }
  }
  if (result) {
    GetDevNames();
    CreateDCA();
    m_paperMarker = 0;
  } else {
    // What could not be restored leaves the system's default printer, not half a printer.
    Init();
  }
  return result;
}

char* C_PRINTER::DeviceName() {
  Ready();
  return m_device;
}

char* C_PRINTER::PortName() {
  Ready();
  return m_port;
}

void C_PRINTER::DeviceName(char* name) {
  Ready();
  sjis::CopyBounded(m_device, sizeof m_device, name ? name : "");
  SetDevNames();
}

void C_PRINTER::PaperName(char* name) {
  Ready();
  if (!name) return;
  const DEVMODEA* dm = m_devMode ? static_cast<const DEVMODEA*>(GlobalLock(m_devMode)) : nullptr;
  int n = DeviceCapabilitiesA(m_device, m_port, DC_PAPERS, nullptr, dm);
  // Ids are unsigned 16-bit values, so -1 cannot be a paper and means not found.
  int id = -1;
  if (n > 0 && n != 65535) {
    C_BUFFER& ids = PaperIds();
    C_BUFFER& names = PaperNames();
    ids.Init((unsigned)n * 2);
    names.Init((unsigned)n * 64);
    if (ids.Ptr() && names.Ptr() && DeviceCapabilitiesA(m_device, m_port, DC_PAPERS, ids.Ptr(), dm) == n &&
        DeviceCapabilitiesA(m_device, m_port, DC_PAPERNAMES, names.Ptr(), dm) == n) {
      // At most 64 bytes are compared, since a full slot has no terminator. The first match ends
      // the search.
      for (int i = 0; i < n && id < 0; i++)
        if (std::strncmp(names.Ptr() + 64 * i, name, 64) == 0) {
          WORD w;
          std::memcpy(&w, ids.Ptr() + 2 * i, 2);
          id = w;
        }
    }
    ids.Term();
    names.Term();
  }
  if (dm) GlobalUnlock(m_devMode);
  // An unknown name changes nothing. Otherwise Modify() also resets the paper marker, and the new
  // size is read at the next query.
  if (id >= 0) Modify(DM_PAPERSIZE, id);
}

void C_PRINTER::PaperOrientation(char* text) {
  Ready();
  // Accepts the text PaperSize() writes for portrait; any other text, and null, means landscape.
  bool portrait = text && std::strcmp(text, "縦") == 0;
  Modify(DM_ORIENTATION, portrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
}
