// The library catalogue's pages (QuellinSystemOne), in the folder book/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::library::catalogue {

// The catalogue list: materials with their type, searched and paged.
class PQBookbooklist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The list's condition dialog: code, type, status, name, publisher, summary, author.
class PQBoobooksearcond final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The material form, for a new material or one to change.
class PQBookbookinfor final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The material save.
class PQBoobookinfordo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// One material, read-only, in the pop-up window.
class PQBoobookdisplay final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The delete of the materials ticked on the list.
class PQBoobooklistdel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The material types editor.
class PQBoobookdictiona final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::library::catalogue
