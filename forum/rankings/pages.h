// The forum's rankings and search pages (QuellinSystemOne), in forum/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::forum::rankings {

// The 25 newest topics of all boards.
class PQForumshownewly final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The 25 most read topics of all boards.
class PQForumshowhot final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The 25 most answered topics of all boards.
class PQForumshowpop final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The hot topics of all boards or of one.
class PQForumhot final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The ten users who started the most topics.
class PQForumuserhot final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The advanced search form; it needs no login.
class PQForumsearch final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The search results, paged.
class PQForsearchresult final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::forum::rankings
