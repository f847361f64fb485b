// The connection include as a page of its own: checks the session and opens
// the connection, writing nothing else.
#pragma once

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

class PQdbconn final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime::frame
