// The forum's thread pages (QuellinSystemOne), in the folder forum/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::forum::threads {

// The topics of one board, sorted, filtered by age and paged.
class PQForumlist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The forum home: the boards by category with their counts.
class PQForumluntan final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// One thread: the topic and its replies; counts a hit.
class PQForumread final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The new-topic form and its save.
class PQForumpost final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The reply form and its save, with the author's notice.
class PQForumreply final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The delete of a post (and of its replies) by the moderator or "sa".
class PQForumdelete final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::forum::threads
