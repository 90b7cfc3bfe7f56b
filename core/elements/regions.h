// Partial regions: closed outlines of the drawing grouped into one object
// of type "TKMD:部分領域" with its area, its classification and a label, and
// such a region dissolved again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

// What SET_AREAR3 exchanges with the partial-region command.
struct EDT_AreaSetting {
  int32_t accepted = 0;  // 1 after OK; 0 after Cancel or a close by the title bar
  char division[31] = {};
  char floor[31] = {};
  char room[32] = {};
  int32_t sign = 1;  // 1 add, 2 subtract
  double area = 0;   // in: the outlines' area in square drawing units
};

// Makes a region (563): free closed prims are picked one by one; the
// finish button asks for the classification and makes the region.
class CAD_AreaComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int Term() override;

  // The prims chosen so far, in order (at most 100).
  std::vector<LONG> Chosen() const;

 private:
  void MakeRegion();
  LONG* m_list = nullptr;  // command memory, until the next CLI_CommandInit
  int m_count = 0;
};

// Dissolves a region (564): its label goes, its outlines are free again.
class CAD_AreaDelComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int Term() override;

  LONG m_object = -1;
};

// The label of the classification texts: the non-empty ones joined by
// "\r\n".
std::string ELM_RegionLabel(const char* division, const char* floor, const char* room);
// Dissolves the region object: its label prims are deleted, its other prims
// become free prims, the object goes. false when it is no region.
bool ELM_DissolveRegion(LONG object);

extern CAD_AreaComClass AreaCom;
extern CAD_AreaDelComClass AreaDelCom;
