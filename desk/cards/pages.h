// Business cards: the user's private book of cards (QuellinSystemOne).
#pragma once

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::desk::cards {

// Address.asp: the user's cards as a spreadsheet.
class PQaddress final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
  void showcontent(runtime::PageContext& ctx, const db::Recordset& cards);
};

// AddressListList.asp: one page of the user's cards with the search bar.
class PQaddresslistlist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
  void showcontent(runtime::PageContext& ctx, const runtime::search::Result& result);
  void searchform(runtime::PageContext& ctx, const runtime::search::BarState& state);
};

// AddressListInfor.asp: the form of a new or an own card.
class PQaddresslistinfo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// AddressListInforDo.asp: stores a new or changed card.
class PQaddresslistinfo2 final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// AddressListDel.asp: removes one card.
class PQaddresslistdel final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::desk::cards
