// Profile files: Windows INI files (Shift-JIS text, CR LF lines), read and
// written whole on every call, so other programs' edits are seen at once.
//
// Syntax as Win32 reads it: "[section]" lines, "key=value" lines (blanks
// around the key and the value ignored; a value in matching single or double
// quotes loses them), ";" comment lines. Section and key names compare
// without regard to the case of ASCII letters (double-byte characters
// compare exactly); the first of duplicate sections or keys counts.
//
// A file name without a folder ("Tkmd.ini", "win.ini") lies in the user's
// configuration folder ($XDG_CONFIG_HOME/tekuma, default ~/.config/tekuma),
// which stands for the Windows folder; other paths are Windows texts.
//
// Writing keeps every other line, comment and line ending as it was, and
// replaces the file through a temporary file, so a crash never leaves half
// a file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/base/wintypes.h"

// The virtual printer that win.ini names until the user's win.ini says otherwise.
#define TEKUMA_PRINTER_NAME "Tekuma Virtual Printer"
#define TEKUMA_PRINTER_DRIVER "tekuma"
#define TEKUMA_PRINTER_PORT "FILE:"

// With section and key: the value, else the default (null: "") less its
// trailing blanks; cut to size - 1 bytes on a character boundary, and then
// the result is size - 1. With a null key: the section's key names; with a
// null section: the section names; each NUL-terminated, the list ending in a
// second NUL; a list that does not fit is cut, ends in two NULs, and the
// result is size - 2. Returns the bytes copied without the last NUL.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buf, DWORD size, LPCSTR file);
// The value read as a decimal (or 0x hexadecimal) integer with an optional
// sign, stopping at the first other character (0 when it starts with none);
// the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);
// Sets key=value in the section (both made when missing, the file too);
// a null value deletes the key, a null key the whole section. FALSE when the
// file cannot be written (the last error tells why); all three null only
// flushes, which answers FALSE as Win32 does.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Sets the keys of one section in order with one read and one replacement
// of the file: the file is left as that many calls of
// WritePrivateProfileStringA would leave it, for a caller that makes many
// keys at once.
BOOL WritePrivateProfileKeys(LPCSTR section, const std::vector<std::pair<std::string, std::string>>& keys,
                             LPCSTR file);
// The keys of several sections, section by section in the order given, in
// one read and one replacement of the file (written beside it, flushed and
// renamed); FALSE, with the file as it was, when it cannot be written.
BOOL WritePrivateProfileSections(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& sections, LPCSTR file);
// The section's "key=value" lines, each NUL-terminated, ending in a second NUL.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNamesA(LPSTR buf, DWORD size, LPCSTR file);

// win.ini. Until the user's win.ini exists it reads as a built-in one whose
// [windows] device is the virtual printer "Tekuma Virtual Printer,tekuma,FILE:" and
// whose [devices] and [PrinterPorts] list it; the first write starts the
// user's file from that content.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buf, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

#include <cstddef>
#include <cstdint>

// Fuzz entry point: the bytes as a profile file, every section, key list and
// value read out through small and large buffers.
namespace profile_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace profile_fuzz
