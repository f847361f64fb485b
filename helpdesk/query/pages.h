// The page classes of the help-desk query: all requests with the quick and
// the dialog search, the search condition dialog, the display frame of one
// request and the bulk delete. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::query {

// All requests, one page at a time, with both searches.
class PQHelqadocument final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The dialog of the query's search conditions.
class PQHelqadosearchco final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The display frame of one request from the query.
class PQHelqadisplay final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Asks before the ticked requests are deleted.
class PQHeldelmulqa final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The wait notice before the bulk delete.
class PQHeldelmulqawait final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Deletes the ticked requests.
class PQHelmulqadel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::query
