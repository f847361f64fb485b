// A page whose body the test gives, registered under any class name and
// address, so a test can run shared code the way a page of that class does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::testsupport {

using PageBody = std::function<void(runtime::PageContext&)>;

class ScriptedPage final : public runtime::Page {
 public:
  explicit ScriptedPage(PageBody body) : body_(std::move(body)) {}
  void I_init(runtime::PageContext& ctx) override { body_(ctx); }

 private:
  PageBody body_;
};

// Each request to the address runs the body in a fresh page of that class.
inline void addScriptedPage(runtime::PageRegistry& pages, std::string progId, std::string address,
                            PageBody body) {
  pages.add(std::move(progId), std::move(address),
            [body = std::move(body)] { return std::make_unique<ScriptedPage>(body); });
}

}  // namespace lumora::testsupport
