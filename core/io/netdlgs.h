// The server file dialogs of commands 165 and 166: "ネット上のファイルを開く"
// connects to an FTP server, walks its folders and fetches one file into a
// new local temporary file, which is then opened as a project or by the
// reader of its registered type; "ネット上にファイルを保存" saves the current
// project (or writes it with a registered writer) into a local temporary
// file and puts that on the server under a typed name.
//
// HTTP servers are refused. The user ID and password are asked for every
// connection and kept nowhere; the address history ("ネットのファイル/場所リスト"
// of the program's "Tkmd.ini", the last ten servers) holds only
// "ftp://" and the host, never a user or password typed into the address.
// A name the server lists is taken only when it is a plain name (no "/",
// "\", control character, "." or ".."), so that nothing from the server can
// steer a local path.
#pragma once

#include <string>

// Runs the dialog; true when it ended with OK, with the local file it
// produced in *path (empty when none).
bool NET_OpenDialog(std::string* path);
bool NET_SaveDialog(std::string* path);
