// The media address the player pages share through the session key
// VideoURL, and the rule of which addresses reach a media element.
#pragma once

#include <string>

#include "runtime/frame/page.h"

namespace lumora::media::player {

// Sets VideoURL to the FromURL of the entry ZQID names, or to "" when none
// does. A key that is no number fails before any statement, leaving
// VideoURL as it was.
void keepEntryAddress(runtime::PageContext& ctx);

// VideoURL when it may reach a media element (an upload-folder address or
// a web address of another host), else "".
std::string playableAddress(runtime::PageContext& ctx);

// The company name and year of the players' title strips.
std::string companyName(runtime::PageContext& ctx);

}  // namespace lumora::media::player
