#include "core/classlib/dispatch.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/classlib/button.h"
#include "core/classlib/control.h"
#include "core/classlib/label.h"
#include "core/classlib/text.h"

namespace {

// Made by the first registration, whichever file's initialiser runs first;
// gone with the library.
std::unordered_map<std::type_index, CLIB_Routing>& Routes() {
  static std::unordered_map<std::type_index, CLIB_Routing> m;
  return m;
}

CLIB_Routing RoutingOf(C_CONTROL* c) {
  auto& m = Routes();
  auto it = m.find(std::type_index(typeid(*c)));
  return it == m.end() ? CLIB_ROUTE_ALL : it->second;
}

// The classes of the text, button and label controls; the list, combo, tab
// and scroll classes register themselves beside their code.
const bool routed =
    CLIB_RouteClass(typeid(C_TEXT), CLIB_ROUTE_OWNID) && CLIB_RouteClass(typeid(C_EDIT), CLIB_ROUTE_OWNID) &&
    CLIB_RouteClass(typeid(C_PUSHBUTTON), CLIB_ROUTE_OWNID) &&
    CLIB_RouteClass(typeid(C_ICONBUTTON), CLIB_ROUTE_OWNID) &&
    CLIB_RouteClass(typeid(C_RADIOBUTTON), CLIB_ROUTE_OWNID) && CLIB_RouteClass(typeid(C_CHECKBOX), CLIB_ROUTE_OWNID) &&
    CLIB_RouteClass(typeid(C_GROUP), CLIB_ROUTE_OWNID) && CLIB_RouteClass(typeid(C_LABEL), CLIB_ROUTE_OWNID) &&
    CLIB_RouteClass(typeid(C_FRAME), CLIB_ROUTE_OWNID) && CLIB_RouteClass(typeid(C_STATIC), CLIB_ROUTE_OWNID) &&
    CLIB_RouteClass(typeid(C_PICTURE), CLIB_ROUTE_OWNID);

}  // namespace

// The index of one control list, made again when the list changes.
struct CLIB_ControlIndex {
  uint64_t stamp = 0;
  bool made = false;
  std::vector<C_CONTROL*> controls;  // by list position
  // Positions of own-id controls by the low word of their id, which is all
  // that WM_COMMAND carries.
  std::unordered_map<uint16_t, std::vector<uint32_t>> byId;
  std::vector<uint32_t> scrollers;
  std::vector<uint32_t> others;  // positions of controls that see everything
};

bool CLIB_RouteClass(const std::type_info& type, CLIB_Routing routing) {
  Routes()[std::type_index(type)] = routing;
  return true;
}

namespace {

void Build(CLIB_ControlIndex& x, LIST& list) {
  x.controls.clear();
  x.byId.clear();
  x.scrollers.clear();
  x.others.clear();
  uint32_t pos = 0;
  for (LINK* l = list.m_first; l && l != list.m_last; l = l->Next(), ++pos) {
    auto* item = static_cast<CLIB_ControlItem*>(l->Get());
    C_CONTROL* c = item ? item->control : nullptr;
    x.controls.push_back(c);
    if (!c) continue;
    switch (RoutingOf(c)) {
      case CLIB_ROUTE_OWNID: x.byId[uint16_t(c->Id())].push_back(pos); break;
      case CLIB_ROUTE_SCROLL: x.scrollers.push_back(pos); break;
      default: x.others.push_back(pos); break;
    }
  }
  x.stamp = list.m_stamp;
  x.made = true;
}

bool StillListed(LIST& list, C_CONTROL* c) {
  for (LINK* l = list.m_first; l && l != list.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_ControlItem*>(l->Get());
    if (item && item->control == c) return true;
  }
  return false;
}

}  // namespace

bool CLIB_RouteToControls(CLIB_OwnerLists& lists, HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  if (msg != WM_COMMAND && msg != WM_HSCROLL && msg != WM_VSCROLL) return false;
  LIST& list = lists.control;
  if (!lists.index) lists.index = std::make_shared<CLIB_ControlIndex>();
  CLIB_ControlIndex& x = *lists.index;
  if (!x.made || x.stamp != list.m_stamp) Build(x, list);

  static const std::vector<uint32_t> none;
  const std::vector<uint32_t>* wanted = &x.scrollers;
  if (msg == WM_COMMAND) {
    auto it = x.byId.find(uint16_t(LOWORD(wParam)));
    wanted = it == x.byId.end() ? &none : &it->second;
  }
  // The controls to ask, in their list order.
  std::vector<C_CONTROL*> targets;
  targets.reserve(wanted->size() + x.others.size());
  size_t a = 0, b = 0;
  while (a < wanted->size() || b < x.others.size()) {
    bool takeA = b >= x.others.size() || (a < wanted->size() && (*wanted)[a] < x.others[b]);
    uint32_t pos = takeA ? (*wanted)[a++] : x.others[b++];
    if (C_CONTROL* c = x.controls[pos]) targets.push_back(c);
  }
  // Keep the index alive while handlers run: one may change the list.
  std::shared_ptr<CLIB_ControlIndex> hold = lists.index;
  uint64_t stamp = list.m_stamp;
  for (C_CONTROL* c : targets) {
    if (list.m_stamp != stamp && !StillListed(list, c)) continue;
    c->DefCntrProc(hwnd, msg, wParam, lParam);
  }
  return true;
}
