// The local files that the server open (165) and server save (166) commands
// left: each entry the file's path and its number in its list (from 1).
// Shut-down deletes every file named in either list.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

struct NetAddressEntry {
  std::string Address;
  LONG Number = 0;
};

extern std::vector<NetAddressEntry> APP_DownloadedFiles;
extern std::vector<NetAddressEntry> APP_NetSavedFiles;

// Appends a path with the next number; an empty path is not kept.
void APP_AddServerFile(std::vector<NetAddressEntry>& list, const std::string& path);
// Deletes the files of both lists and empties them.
void APP_DeleteServerFiles();
