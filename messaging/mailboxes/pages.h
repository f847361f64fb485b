// The page classes of the internal mail boxes (QuellinSystemThree).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::messaging::mailboxes {

// The drafts: the user's saved, unsent mails, searched and paged.
class PQzqemailcaogao final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The sent box: the user's sent mails with each recipient's read state.
class PQzqemailsendlist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The mail wizard's recipient step: staff chosen department by department.
class PQpepoleselect final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::messaging::mailboxes
