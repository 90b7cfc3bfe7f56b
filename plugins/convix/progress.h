// The progress windows of the DXF and link-file reading and saving: two
// numbers (the file's bytes or the project's primitives, and how far the run
// is), refreshed now and then. A refresh lets through only paint messages
// and the progress window's own: the run goes on inside an entry or a
// dialog's OK, so nothing else may reach the application meanwhile.
#pragma once

void DXF_OpenReadProgress();
void DXF_CloseReadProgress();
void DXF_ReadProgress(int bytes);
// How many more bytes DXF_ReadProgress would only add to the count, with no
// refresh due: a reader may gather that many and report them at once.
int DXF_ReadProgressQuiet();
void OKMD_OpenReadProgress();
void OKMD_CloseReadProgress();
void OKMD_ReadProgress(int bytes);
void DXF_OpenSaveProgress();
void DXF_CloseSaveProgress();
void DXF_SaveProgress();
void OKMD_OpenSaveProgress();
void OKMD_CloseSaveProgress();
void OKMD_SaveProgress();

// What a test reads of a progress window.
struct CVX_ProgressView {
  int Total, Done, Step, Refreshes, Stopped;
  const char* TotalText;  // field 1000
  const char* DoneText;   // field 1001
  void* Window;           // the window's handle while it is open
};
enum CVX_Progress { CVX_DXF_READ, CVX_OKMD_READ, CVX_DXF_SAVE, CVX_OKMD_SAVE };
CVX_ProgressView CVX_GetProgress(CVX_Progress which);
