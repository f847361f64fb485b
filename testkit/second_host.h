// Another host of one installation for page tests: its own memory (shared
// values, caches, waiting rooms), the settings, clock, log, pages and
// database of the host it joins.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::testkit {

inline void joinAsSecondHost(runtime::Environment& other, const runtime::Environment& first) {
  other.settings = first.settings;
  other.log = first.log;
  other.clock = first.clock;
  other.dbFactory = first.dbFactory;
  other.pages = first.pages;
  other.createQuellin = first.createQuellin;
}

}  // namespace lumora::testkit
