// The shared markup and scripts of the compose pages.
#include "messaging/mail/compose_form.h"

#include <string>

#include "runtime/output/attach_rows.h"

namespace lumora::messaging::mail {

// Holds the fixed markup and client scripts for composing a mail, and builds the two parts that
// vary. The script text is joined once at program start from the runtime's row functions and the
// checks written here; pages then read it through a view. Script and markup meet by element id:
// showWait reveals the wait1 block that waitBlock writes, so both must change together.
const std::string_view kComposeHead =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
    "<script src=\"PQQUELLIN.js\" type=\"text/javascript\"></script>\r\n"
    "<script src=\"type.js\" type=\"text/javascript\"></script>\r\n"
    "<link href=\"style.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
    "<link href=\"table.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
    "<title></title>\r\n";

namespace {

// The opening script tag comes from kAttachScriptText; the closing one is here. Cutting the six
// letters of Attach from a file field's name gives its number, so Attach3 is checked against
// AttachTitle3.
constexpr std::string_view kAttachCheckScripts =
    "function trimmed(s) { return String(s).replace(/^\\s+|\\s+$/g, \"\"); }\r\n"
    "// Every file row needs a file and a title.\r\n"
    "function checkAttachments(form) {\r\n"
    "\tfor (var i = 0; i < form.elements.length; i++) {\r\n"
    "\t\tvar e = form.elements[i];\r\n"
    "\t\tif (e.type != \"file\") continue;\r\n"
    "\t\tif (trimmed(e.value) == \"\") { alert(\"请选择附件！\"); e.focus(); return false; }\r\n"
    "\t\tvar title = form.elements[\"AttachTitle\" + e.name.substring(6)];\r\n"
    "\t\tif (!title || trimmed(title.value) == \"\") {\r\n"
    "\t\t\talert(\"请填写附件标题\");\r\n"
    "\t\t\tif (title) title.focus();\r\n"
    "\t\t\treturn false;\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "\treturn true;\r\n"
    "}\r\n"
    "function showWait() {\r\n"
    "\tdocument.getElementById(\"wait1\").style.visibility = \"visible\";\r\n"
    "\tdocument.getElementById(\"a1\").style.display = \"none\";\r\n"
    "}\r\n"
    "</script>\r\n";

const std::string kAttachScriptText =
    "<script language=\"javascript\">\r\n" + runtime::attachRowScripts({.beforeButton = " "}) + std::string(kAttachCheckScripts);

}  // namespace

// Must stay below kAttachScriptText: initialisation within a source file follows definition order,
// and the view needs the finished string.
const std::string_view kAttachScripts = kAttachScriptText;

std::string waitBlock(std::string_view line) {
  return "<div id=\"wait1\" style=\"position:absolute; left:5px; right:10px; top:0; width:136px; "
         "z-index:103; visibility:hidden\">\r\n"
         "<table width=\"546\" height=\"363\" border=\"0\"><tr><td align=\"center\">"
         "<font color=\"red\">" +
         std::string(line) +
         "</font><br><font color=\"blue\">Going <br>...</font></td></tr></table>\r\n</div>\r\n";
}

std::string priorityButtons(std::string_view priority) {
  const auto checked = [&](std::string_view v) {
    // C also takes an empty or unknown priority, so exactly one button is checked.
    const bool isIt = v == "C" ? priority != "A" && priority != "B" : priority == v;
    return isIt ? " checked" : "";
  };
  return std::string("<input type=\"radio\" name=\"ImpDegree\" value=\"A\"") + checked("A") +
         "><font color=\"red\">！</font>非常紧急 "
         "<input type=\"radio\" name=\"ImpDegree\" value=\"B\"" +
         checked("B") +
         "><font color=\"blue\">！</font>紧急 "
         "<input type=\"radio\" name=\"ImpDegree\" value=\"C\"" +
         checked("C") + ">一般";
}

}  // namespace lumora::messaging::mail
