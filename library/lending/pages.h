// The library's reply and lending pages (QuellinSystemOne), in the folder book/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::library::lending {

// The reply desk's list of applications waiting, refused and agreed.
class PQBoobookreplylis final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The reply form of one application.
class PQBookbookreply final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The reply save.
class PQBoobookreplydo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The delete of the records ticked on the reply list.
class PQBoobookreplydel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The lending desk's list of agreed applications.
class PQBoobooklendlist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The lending form of one agreed application.
class PQBookbooklend final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The lending save.
class PQBookbooklenddo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The delete of the records ticked on the lend list.
class PQBoobooklenddel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::library::lending
