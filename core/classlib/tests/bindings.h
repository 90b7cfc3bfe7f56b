// The library's menu-command and tool-button bindings last the program (a
// form binds its own once, at its first use). A test that binds handlers of
// its own keeps them for its length only: a run again then finds the lists
// as its first run did, not with the first run's handlers still in them.
#pragma once

#include <vector>

#include "core/classlib/containers.h"
#include "core/classlib/event.h"

class BindingsForTheTest {
 public:
  BindingsForTheTest()
      : menu16_(Count(CLIB_MenuList16())), menu32_(Count(CLIB_MenuList32())), tools_(Count(CLIB_ToolList())) {}
  ~BindingsForTheTest() {
    Trim(CLIB_MenuList16(), menu16_);
    Trim(CLIB_MenuList32(), menu32_);
    Trim(CLIB_ToolList(), tools_);
  }
  BindingsForTheTest(const BindingsForTheTest&) = delete;
  BindingsForTheTest& operator=(const BindingsForTheTest&) = delete;

 private:
  static int Count(LIST* l) { return l ? l->Count() : 0; }
  // Bindings are added at the end; the list deletes by content, so the last
  // one is copied out first.
  static void Trim(LIST* l, int keep) {
    while (l && l->Count() > keep) {
      const char* last = static_cast<const char*>(l->Get(l->Count() - 1));
      if (!last) return;
      std::vector<char> copy(last, last + l->m_size);
      l->Del(copy.data());
    }
  }
  int menu16_, menu32_, tools_;
};
