// The address list "UrlList.ini" and the web addresses of objects: the
// lookup of a menu path of the internet-database menu in the list, adding a
// selected object's link to the list's top folder, and opening an address.
//
// The list is a profile file: section "Root:1" is the top folder, every
// other folder a section "<title>:<n>"; each key of a section is an entry,
// in file order: "<title>,URL:<address>" is a link, any other value names a
// sub-folder's section.
//
// Addresses come from files and drawings of others, so none goes to the
// opener unchecked: only http, https and file addresses without control
// characters are opened, and a file address never names a program or a
// desktop entry (URL_IsOpenable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where the list is read: the user's copy (beside the user's settings) when
// there is one, else the one delivered beside the core library. Written
// always to the user's copy.
std::string URL_ListPath();
std::string URL_UserListPath();

// The link at the "&&"-joined titles of a menu path below the
// internet-database menu: each component names a folder, the last one a
// link. Titles match whole (a component that is only the beginning of a
// title matches nothing), and a component that matches nothing ends the
// lookup: a wrong link is never taken. 1 with title and address, else 0 and
// both empty.
int URL_FindLink(const char* path, std::string* title, std::string* address);
// The same in a given list file (a Windows path).
int URL_FindLinkIn(const std::string& file, const char* path, std::string* title, std::string* address);

// Adds "<title>,URL:<address>" to the top folder under the key after the
// largest key number there (every key counts, an empty one too); when that
// number is the largest there can be, under the first number no key has. An
// entry there is never overwritten. 1 when written.
int URL_AddLink(const char* title, const char* address);

// Whether the address may be handed to the opener.
bool URL_IsOpenable(const char* address);
// Opens a checked address with the shell's "open" verb (the core library's
// folder as working folder); 1 when handed over, 0 when refused or the
// opener could not start.
int URL_OpenAddress(const char* address);

// The internet-database menu item of the id (1801 to 2000) in the main
// window's menu: its path, the link, the address opened. Always 1.
int EDT_OpenInternetItem(int id);
// Items 611 and 612 of the selection menu for the first selected object:
// open its "URL", or add "URLﾀｲﾄﾙ" and "URL" to the list. Always 1.
int EDT_OpenObjectUrl();
int EDT_AddObjectUrl();
// 1 when the first selected object has a non-empty "URL".
int EDT_SelectedObjectHasUrl();

namespace urllist_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
