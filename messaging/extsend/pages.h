// The page classes of external mail sending (QuellinSystemThree).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::messaging::extsend {

// ZQ_EmailOption.asp: the user's external mail accounts with multi-delete.
class PQzqemailoption final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// SA_EmailSend.asp: writes a new external mail, a reply or a forward.
class PQsaemailsend final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// SA_EmailSendDo.asp: sends the composed mail over SMTP through an own account.
class PQsaemailsenddo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// SA_SelectPeople.asp: picks recipients from the user's cards by class.
class PQsaselectpeople final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// SA_SelectAddress.asp: gathers addresses of the user's cards.
class PQsaselectaddress final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::messaging::extsend
