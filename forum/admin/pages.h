// The forum's administration pages (QuellinSystemOne), in forum/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::forum::admin {

// The category and board editor of the board tree's pop-ups.
class PQForoaclassinfor final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The board tree: categories with their boards folded beneath.
class PQForumtypeforum final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The moderator of every board.
class PQForumsetbanzhu final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The flat list of boards with one board's form.
class PQFortypeforum1 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::forum::admin
