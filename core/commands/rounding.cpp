#include "core/commands/rounding.h"

#include "core/commands/params.h"

CAD_RoundComClass RoundCom;

double CAD_RoundComClass::Radius() const {
  std::vector<double>* v = DRW_Param("角処理/丸め", "SunpoParam");
  return v && !v->empty() ? (*v)[0] : 0.0;
}
