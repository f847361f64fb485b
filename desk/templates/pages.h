// The staff directory, the business-card delete confirmation and the
// internal-mail templates (QuellinSystemOne).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::desk::templates {

// ClerkAddress.asp: the active staff with department, telephone and mail, searched and paged.
class PQclerkaddress final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// DelAddressList.asp: asks before a business card is deleted.
class PQdeladdresslist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// DelAddressListWait.asp: sends the browser on to the card delete.
class PQdeladdresslistw final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// EmailModelList.asp: the user's mail templates, a page at a time.
class PQemailmodellist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// EmailModelInfor.asp: the template form with the body in the editor.
class PQemailmodelinfor final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// EmailModelInforDo.asp: saves a template of the signed-in user.
class PQemailmodelinfor2 final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// DelEmailModel.asp: asks before a template is deleted.
class PQdelemailmodel final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// DelEmailModelWait.asp: sends the browser on to the template delete.
class PQdelemailmodelwa final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// EmailModelDel.asp: deletes one template of the signed-in user.
class PQemailmodeldel final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::desk::templates
