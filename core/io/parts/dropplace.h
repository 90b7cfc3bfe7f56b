// The placement of a dropped file (430): the file a drop downloaded is read
// into the copy buffer (a parts file by its part id, or whole; any other
// type through the reader a plug-in registered for it, into a quiet
// project, whole), and every click places one more copy of all of it as a
// part that records the page it came from. What no reader takes goes to the
// picture or text insertion. The drop's own folder, and only that, is
// deleted once the file is read.
#pragma once

#include <string>

#include "core/commands/partsplace.h"

class CAD_DropPlaceComClass : public CAD_PartsPlaceComClass {
 public:
  int Init() override;
  int BackSpace(double, double) override { return 0; }
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int StartCommand(char*) override { return 1; }

  std::string m_file, m_url, m_title;
};

extern CAD_DropPlaceComClass DropPlaceCom;

// The dropped file read into the copy buffer: 1 when read, 0 when another
// command took it or it cannot be read (said).
int PARTS_ReadDroppedFile(const char* path, int partsId);
// Command 430 with a drop pending: the file read and the command started.
int PARTS_StartDropPlace(int id);
