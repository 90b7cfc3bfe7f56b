// Drags of other programs onto the windows. A window that takes drops
// registers a target (what an OLE drop target is on Windows); a presenter
// that sees another program's drag (XDND on X) hands its positions here
// and, at the drop, the data it offers. That data becomes what a Windows
// drop of a browser's link offers: the address as "UniformResourceLocator"
// and as CF_TEXT, and "text/x-moz-url" (UTF-16LE: the address, a line break
// and the link's title).
//
// Safety: the bytes come from another program. Each offered format is
// taken within kMostBytes, an address only with a known scheme, printable
// characters and valid escapes, and a file address is decoded and checked
// (this machine, an absolute path, no NUL or control character) before it
// is written again as an address whose path the internet layer decodes.
// A drop whose data is unusable is refused and the person told why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/wintypes.h"

class COleDataObject;

namespace dnd {

// The most bytes of one format taken from another program, and of the
// address handed on.
constexpr size_t kMostBytes = 64 * 1024;
constexpr size_t kMostAddress = 1000;

// A window's side of a drag; points are screen coordinates, effects
// DROPEFFECT bits, key states MK_ bits.
class Target {
 public:
  virtual ~Target() = default;
  virtual DWORD DragOver(HWND hwnd, COleDataObject* data, DWORD keyState, POINT screen) = 0;
  virtual void DragLeave(HWND hwnd) = 0;
  virtual BOOL Drop(HWND hwnd, COleDataObject* data, DWORD effect, POINT screen) = 0;
};

// A window takes drops from now on (a second registration replaces the
// first), until revoked or destroyed.
void Register(HWND hwnd, Target* target);
void Revoke(HWND hwnd);

// ---- Outside bytes -------------------------------------------------------
// Each returns false, with the reason in `why` (Shift-JIS), for bytes it
// cannot use.

// The first address of a "text/uri-list" (lines ended by CR LF or LF,
// comments after '#').
bool FirstOfUriList(const std::string& bytes, std::string* uri, std::string* why);
// The address and title of a "text/x-moz-url": UTF-16 (either order, with
// or without its mark) or UTF-8; the title is UTF-8, empty when none.
bool ReadMozUrl(const std::string& bytes, std::string* uri, std::string* title, std::string* why);
// The Linux path of a "file:" address, its escapes decoded.
bool FilePathOf(const std::string& uri, std::string* path, std::string* why);
// The address the system is given for one another program named: HTTP(S)
// and FTP ones as they are (bytes beyond ASCII escaped), a file address
// written again from its decoded path.
bool AddressOf(const std::string& uri, std::string* address, std::string* why);

// What another program's drag offers, in the formats it named (empty when
// it did not offer one).
struct Offer {
  std::string uriList;
  std::string mozUrl;
};
// The data of a Windows drop of the offered link.
bool MakeData(const Offer& offer, COleDataObject* data, std::string* why);
// The address and title (Shift-JIS) that the data's "text/x-moz-url" carries.
bool MozUrlOf(COleDataObject* data, std::string* address, std::string* title);

// ---- From the presenter --------------------------------------------------
// The drag at (x, y) of a window's shown area: the effect of the target
// under it (none where no window takes drops, or while a modal window
// disables it). Leaving the target, or the drag ending, is told to it.
DWORD DragOver(HWND shown, int x, int y, COleDataObject* data, DWORD keyState);
void DragLeave();
// The drop there: handed to the target from the message loop (the
// presenter answers the other program first); false when nothing takes it.
bool Drop(HWND shown, int x, int y, std::shared_ptr<COleDataObject> data, DWORD effect);
// A drop refused for its data: the person is told why, from the message loop.
void Refused(const std::string& why);

}  // namespace dnd

namespace dnd_fuzz {
// The bytes as a uri-list, a moz-url (both encodings) and an address.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace dnd_fuzz
