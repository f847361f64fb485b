// The per-user settings start-up as a page: it fills the settings values
// and writes nothing. It opens its connection like every settings reader,
// so a visitor without a login gets the entry-page script.
#include "core/login/pages.h"

#include "runtime/frame/startup.h"

namespace lumora::core::login {

void PQmyconfig::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "I_init");
}

}  // namespace lumora::core::login
