// The meeting editor's full-screen window: a second editor that takes over its opener's text and keeps the opener up to date.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQMeefullscreen final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
