// The library's return and query pages (QuellinSystemOne), in the folder book/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::library::returns {

// The return desk's list of lent and returned records.
class PQBoobookreturnli final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The return form of one lent record.
class PQBookbookreturn final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The return save.
class PQBoobookreturndo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The delete of the records ticked on the return list.
class PQBoobookreturnde final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The borrower dialog of the employee borrowing query.
class PQBoobooksearchtj final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The employee borrowing query.
class PQBoobookusersear final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::library::returns
