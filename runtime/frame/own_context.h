// A page context no request made, with its own empty request, answer and
// session, for work the installation does itself (sweeps, upgrades, the
// file guard's verdicts on another's behalf).
#pragma once

#include <string>
#include <utility>

#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

class OwnContext {
 public:
  OwnContext(Environment& env, std::string pageClass)
      : server_(env.settings.webRoot, "/file", env.settings.uploadRoot),
        ctx_{env, request_, response_, session_, env.application, server_, "", std::move(pageClass)} {}
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;

  PageContext& get() { return ctx_; }
  Session& session() { return session_; }

 private:
  Request request_;
  Response response_;
  Session session_{""};
  Server server_;
  PageContext ctx_;
};

}  // namespace lumora::runtime::frame
