// A user's signature picture, as the picture source of the user form and
// the approval pages.
#include "core/users/pages.h"

#include "core/users/user_picture.h"

namespace lumora::core::users {

void PQshowqianming::I_init(runtime::PageContext& ctx) {
  streamUserPicture(ctx, "HR_QianMing", "qianmingImg");
}

}  // namespace lumora::core::users
