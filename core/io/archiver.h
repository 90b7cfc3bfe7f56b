// The outside archiver: after a save under a new name with the archive
// option on, the saved file is handed to the compression program; a file
// opened under the archive type goes to the extraction program instead of
// being read. The programs and their options are the keys of section
// "ARCHIVE" of the program's own "Tkmd.ini" ("Save_Archiver", "Save_Cmd",
// "Save_Cmd2", "Load_Archiver", "Load_Cmd", "Load_Cmd2"), read once each
// while empty, at most 49 characters. Being a file the user's settings
// write, it lies in the user's configuration folder (beside "qzPlugins");
// the viewer "Qzwr.exe" is delivered in the program folder.
//
// The program is started directly with its arguments (options split at
// blanks, the file one argument of its own), never through a shell, so no
// file name or option can change what runs; the caller waits until it ends.
#pragma once

#include <cstdint>

// The archive option of the save dialog, and the archive type chosen in
// the open dialog (the open takes it back).
extern int32_t FDLG_ArchiveOutput;
extern int32_t FDLG_ArchiveTypeChosen;
// 1: the compressed file carries the viewer "Qzwr.exe" of the program folder.
extern int32_t FDLG_AttachViewer;

// The open filter's last entry: files of any name handed to the extraction program.
constexpr char kArchiveFilterEntry[] = "ｱｰｶｲﾌﾞﾌｧｲﾙ(*.*)|*.*|";

// 0 when refused before starting (viewer or program missing, said in a
// message), else 1, also when the program could not be started.
int ARC_RunSaveArchiver(const char* file);
// 1 when the program started and ended, else 0 (said in a message). An
// archive named ".EXE" extracts itself: it is started alone.
int ARC_RunLoadArchiver(const char* archive);
// The compression program's setting ("Save_Archiver"), "" when none:
// the save dialog offers its archive options only with one.
const char* ARC_SaveArchiverName();
// Command 164: the settings dialog on the cached values (each filled from
// the settings file while empty); OK keeps the edited values and writes all
// six keys, Cancel keeps and writes nothing. Always 1.
int ARC_SettingsDialog();
// Forgets the cached settings (the next run reads the file again).
void ARC_ForgetSettings();
