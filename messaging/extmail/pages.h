// The page classes of external mail accounts, receiving and mail
// signatures (QuellinSystemTwo).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::messaging::extmail {

// OA_EmailOption.asp: the form of one external mail account of the user.
class PQoaemailoption final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_EmailOptionDo.asp: stores the posted account with its password enciphered.
class PQoaemailoptiondo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_EmailOptionDel.asp: deletes the listed accounts of the user.
class PQoaemailoptionde final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OutEmail/PopMail.asp: fetches the user's external mail over POP3 into the inbox.
class PQOutpopmail final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OutEmail/load.asp: the wait page that sends the browser on to PopMail.asp.
class PQOutemailload final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OutEmail/OA_EmailSignList.asp: the user's mail signatures with multi-delete.
class PQOutoaemailsignl final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OutEmail/OA_EmailSign.asp: the signature form with the rich-text editor.
class PQOutoaemailsign final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OutEmail/OA_EmailSignDo.asp: saves the posted signature of the user.
class PQOutoaemailsignd2 final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OutEmail/OA_EmailSignDel.asp: deletes the listed signatures of the user.
class PQOutoaemailsignd final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::messaging::extmail
