// The page classes of the personal settings and the site customisation,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::settings {

// SA_SysPersonalDo.asp: stores the signed-in user's settings and face.
class PQsasyspersonaldo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// SA_SysPersonal.asp: the signed-in user's settings form.
class PQsasyspersonal final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// SA_MySysConfig.asp: the settings window with its two tabs.
class PQsamysysconfig final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// SA_UsrInitDo.asp: stores the site customisation row.
class PQsausrinitdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// SA_UsrInit.asp: the site customisation form.
class PQsausrinit final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::settings
