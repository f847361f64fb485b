// The library's borrow request pages (QuellinSystemOne), in the folder book/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::library::borrowing {

// The borrow application form: a new application, or a change of one's own.
class PQBookbookborrow final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The application save.
class PQBoobookborrowdo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// One borrow record, read-only, in a pop-up window.
class PQBoobookborrowin final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The applicant's own borrow requests.
class PQBoobookborrowli final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The withdrawal of the applications ticked on the own list.
class PQBoobookborrowde final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::library::borrowing
