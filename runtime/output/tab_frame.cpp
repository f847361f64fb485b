// The tab script of the pages that switch frames under a tab strip.
#include "runtime/output/tab_frame.h"

namespace lumora::runtime::output {

std::string tabScript(const TabScriptOptions& options) {
  std::string o = "<script language=\"javascript\">\n";
  o += options.globals;
  o += R"JS(function secBoard(n)
{
  var strip = document.getElementById("secTable");
  if (strip) {
    var cells = strip.rows[0].cells;
    for (var i = 0; i < cells.length; i++) cells[i].className = "sec1";
    cells[n].className = "sec2";
  }
  var bodies = document.getElementById("mainTable").tBodies;
  for (var i = 0; i < bodies.length; i++) bodies[i].style.display = "none";
  bodies[n].style.display = ")JS";
  o += options.shown;
  o += "\";\n";
  o += options.onSwitch;
  o += R"JS(}
function MM_reloadPage(init) {
  if (init == true) {
    if (navigator.appName == "Netscape" && parseInt(navigator.appVersion) == 4) {
      document.MM_pgW = innerWidth; document.MM_pgH = innerHeight; onresize = MM_reloadPage;
    }
  } else if (innerWidth != document.MM_pgW || innerHeight != document.MM_pgH) location.reload();
}
MM_reloadPage(true);
</script>
)JS";
  return o;
}

std::string tabFrameLook() { return std::string(kTabFrameStyle) + tabScript(); }

}  // namespace lumora::runtime::output
