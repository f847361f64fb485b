// The page classes of internal mail (QuellinSystemTwo).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::messaging::mail {

// The composer: new mail, reply, forward and draft, sent or saved as a draft.
class PQmessageinfor final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The mail wizard's last step: a mail from one of the user's templates to the recipients chosen before.
class PQmessageinfomode final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Saves and sends a posted mail with its attachments and pictures.
class PQmessageinfordo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Shows one mail with its attachments and marks it read for the viewer.
class PQmessageinfodis final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Streams one attachment of a mail to its sender or a recipient.
class PQmessageattach final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The inbox: the user's received mail, searched and paged.
class PQmessagelist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The multi-delete of mails ticked in the inbox, the drafts or the sent box.
class PQmulmessagedel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The mail wizard's first step: the choice of one of the user's templates.
class PQmodelselect final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::messaging::mail
