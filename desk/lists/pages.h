// The personal lists and shared dictionaries: card classes, the shared
// dictionary, web links and the postcode and area-code lookup
// (QuellinSystemTwo).
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::desk::lists {

// OA_CardClassEdit.asp: the user's business-card classes.
class PQoacardclassedit final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_CardClassTab.asp: the dialog that frames the card class editor.
class PQoacardclasstab final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_Dictionary.asp: one type of the shared dictionary, for the holders of its right.
class PQoadictionary final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_WebLinkEdit.asp: the user's own and the company's web links.
class PQoaweblinkedit final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_WebLinkTab.asp: the dialog that frames the web link editor.
class PQoaweblinktab final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_Zip.asp: the postcode lookup's two tabs.
class PQoazip final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_ZipGraph.asp: the map whose provinces lead to their postcodes.
class PQoazipgraph final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_ZipList.asp: the postcode and area-code directory, searched and paged.
class PQoaziplist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::desk::lists
