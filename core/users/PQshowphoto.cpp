// A user's photo, as the picture source of the user form and the employee file.
#include "core/users/pages.h"

#include "core/users/user_picture.h"

namespace lumora::core::users {

void PQshowphoto::I_init(runtime::PageContext& ctx) {
  streamUserPicture(ctx, "HR_UserPhoto", "photoImg");
}

}  // namespace lumora::core::users
