// The list places of each plan's entries in a plan-layer list, by plan id,
// made in one pass. The n-th entry of a plan was a walk of the whole list,
// so a caller that walked or changed a plan's entries by number was
// quadratic in them. The owner decides when the places are current.
#pragma once

#include <new>
#include <unordered_map>
#include <vector>

#include "platform/base/wintypes.h"

class CAD_PlanPlaces {
 public:
  // Made again from the count entries of a list; planIdOf(i, &id) gives the
  // plan id of entry i (false for an entry it cannot read). False, with
  // nothing kept, when memory is refused.
  template <class PlanIdOf>
  bool Make(LONG count, PlanIdOf planIdOf) {
    try {
      places_.clear();
      for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (planIdOf(i, &id)) places_[id].push_back(i);
      }
      return true;
    } catch (const std::bad_alloc&) {
      places_.clear();
      return false;
    }
  }
  // The list places of the plan's entries, in list order.
  const std::vector<LONG>& Of(LONG planId) const {
    static const std::vector<LONG> kNone;
    auto it = places_.find(planId);
    return it == places_.end() ? kNone : it->second;
  }
  void Clear() { places_.clear(); }
  // An entry added after every other of the list: its place joins its
  // plan's places, the last of them. False, with nothing kept, when memory
  // is refused.
  bool Append(LONG planId, LONG place) {
    try {
      places_[planId].push_back(place);
      return true;
    } catch (const std::bad_alloc&) {
      places_.clear();
      return false;
    }
  }

 private:
  std::unordered_map<LONG, std::vector<LONG>> places_;
};
