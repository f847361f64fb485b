// The built-in value of each site customisation field, shared by the form's
// "默认" buttons and the save's blank values.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/frame/startup.h"

namespace lumora::core::settings {

// The default of a request field (IncName ... LoginBgImg, SysName, and SSS
// for the module list); the company name and address are installation
// settings.
inline std::string siteDefault(const runtime::Settings& settings, std::string_view field) {
  if (field == "IncName") return settings.incName;
  if (field == "IncURL") return settings.incURL;
  if (field == "IncICON") return std::string(runtime::kDefaultIncICON);
  if (field == "TopBgImg") return std::string(runtime::kDefaultTopBgImg);
  if (field == "LoginImg") return std::string(runtime::kDefaultLoginImg);
  if (field == "LoginBgImg") return std::string(runtime::kDefaultLoginBgImg);
  if (field == "SysName") return std::string(runtime::kDefaultSysName);
  return std::string(runtime::kDefaultSystemModels);
}

}  // namespace lumora::core::settings
