/*
 * Keeps one hook per name in a map and forwards the shell's refill requests through function
 * pointers that may be null.
 */
#include "core/shell/addons.h"

#include <map>

#include "core/shell/pluginloader.h"
#include <string>

namespace {

// Built at the first call, so hooks can be entered even during static initialisation.
std::map<std::string, APP_AddOnHook>& Hooks() {
  static std::map<std::string, APP_AddOnHook> hooks;
  return hooks;
}

}  // namespace

void APP_SetAddOnHook(const char* name, APP_AddOnHook hook) {
  if (!name) return;
  if (hook)
    Hooks()[name] = hook;
  else
    Hooks().erase(name);
}

int APP_CallAddOnHook(const char* name) {
  if (!name) return -1;
  auto it = Hooks().find(name);
  int entered = it == Hooks().end() ? -1 : it->second();
  // Then every loaded plug-in module; its answer counts when it has one.
  int modules = APP_CallCustmHook(name);
  // -1 stands for no answer, so a module's 0 still wins over the entered hook's 1.
  return modules != -1 ? modules : entered;
}

void (*APP_PlanLayerBarFill)() = nullptr;
void APP_RefillPlanLayerBar() {
  if (APP_PlanLayerBarFill) APP_PlanLayerBarFill();
}

void APP_PostLayerBoxMail(int mail) {
  if (APP_LayerBoxMail) APP_LayerBoxMail(mail);
}
