// The first step of playing a Windows Media entry: keeps the entry's
// address in the session and, in the browser, moves on to the player page
// that suits the player the browser offers (PlayerDetection.js answers for
// HTML5 media as for Windows Media Player 7).
#include "media/player/pages.h"

#include "media/player/player_address.h"
#include "runtime/frame/startup.h"
#include "runtime/text/crlf.h"

namespace lumora::media::player {
namespace {

constexpr std::string_view kPage = R"~(<html>
<head>
<title>Windows Media Player版本检测</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="JavaScript" src="type.js"></script>
<script language="JavaScript" src="PlayerDetection.js"></script>
</head>
<OBJECT ID="WMP64" WIDTH=1 HEIGHT=1 CLASSID="CLSID:22d6f312-b0f6-11d0-94ab-0080c74c7e95" VIEWASTEXT></OBJECT>
<OBJECT ID="WMP7" WIDTH=1 HEIGHT=1 CLASSID="CLSID:6BF52A52-394A-11d3-B153-00C04F79FAA6" VIEWASTEXT></OBJECT>
<script language="JavaScript">
// A control the browser cannot give leaves its flag false.
var fHasWMP64 = false, fHasWMP7 = false;
equipPlayers();
try { fHasWMP64 = (WMP64.FileName == ""); } catch (e) {}
try { fHasWMP7 = (WMP7.URL == ""); } catch (e) {}
</script>
<script language="JavaScript">
var fHasWMP = true, WMPVer;
if (fHasWMP7) {
	WMPVer = WMP7.versionInfo;
} else if (fHasWMP64) {
	WMPVer = "6.4";
} else {
	WMPVer = "unknown";
	fHasWMP = false;
}
</script>
<body language="JavaScript" topmargin="100" leftmargin="100">
<table><tr><th>正在进行Windows Media Player 版本检测，请稍后...</th></tr></table>
</body>
<script language="JavaScript">
var br = GetBrowser(), pm = GetPlayerMajorVer(), pn = GetPlayerMinorVer();
if (br == "IE" && pm >= 7) {
	window.location = "VideoPlay.asp";
} else if (br == "IE" && pm == 6 && pn == 4) {
	window.location = "VideoPlay64.asp";
} else {
	window.location = "wmp9download.htm";
}
</script>
</html>
)~";

}  // namespace

void PQvideodetect::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  keepEntryAddress(ctx);
  ctx.conn.reset();
  ctx.response.write(runtime::crlf(kPage));
}

}  // namespace lumora::media::player
