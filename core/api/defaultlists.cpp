#include "core/api/defaultlists.h"

APP_DefaultParamLists& APP_DefaultLists() {
  static APP_DefaultParamLists lists;
  return lists;
}
