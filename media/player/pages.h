// The media players: the detection page that moves on to a player page,
// the player pages and the file pickers. The pages write the players'
// OBJECT markup with an HTML5 media element inside as its fallback;
// PlayerDetection.js gives the objects the members the scripts call
// (QuellinSystemThree).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::media::player {

// VideoDetect.asp: keeps the entry's address and moves on to a player page.
class PQvideodetect final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// VideoPlay.asp: the player of Windows Media Player 7 and later.
class PQvideoplay final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// VideoPlay64.asp: the player of Windows Media Player 6.4.
class PQvideoplay64 final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// VideoPlayRM.asp: keeps the entry's address and plays it in the RealPlayer page.
class PQvideoplayrm final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// SA_SelectVideo.asp: hands a server entry or a local file to VideoPlay.asp.
class PQsaselectvideo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// SA_SelectVideo64.asp: the same for VideoPlay64.asp.
class PQsaselectvideo64 final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::media::player
