#include "runtime/output/attach_rows.h"

namespace lumora::runtime::output {

std::string addAttachScript(const AttachRowMarkup& markup) {
  std::string titleId = markup.titleId ? " id=\"AttachTitle' + n + '\"" : "";
  return "function AddAttach() {\n"
         "  var counter = document.getElementById(\"AttachCount\");\n"
         "  var n;\n"
         "  if (!counter) {\n"
         "    counter = document.createElement(\"input\");\n"
         "    counter.type = \"hidden\";\n"
         "    counter.id = \"AttachCount\";\n"
         "    counter.value = 1;\n"
         "    document.form1.appendChild(counter);\n"
         "    n = 1;\n"
         "  } else {\n"
         "    n = parseInt(counter.value, 10) + 1;\n"
         "    counter.value = n;\n"
         "  }\n"
         "  var div = document.createElement(\"div\");\n"
         "  div.id = \"div_\" + n;\n"
         "  div.align = \"left\";\n"
         "  div.innerHTML = '附件名称：<input type=\"file\" name=\"Attach' + n + '\" size=\"30\" class=\"longtext\">" +
         (markup.titleField ? "<br>'\n"
                              "    + '附件标题：<input type=\"text\" name=\"AttachTitle' + n + '\"" +
                                  titleId + " size=\"30\" maxlength=\"100\" class=\"longtext\">"
                            : std::string()) +
         std::string(markup.beforeButton) +
         "'\n"
         "    + '<input type=\"button\" value=\"删除本条\" class=\"buttons02\" onclick=\"DelID(\\'div_' + n + '\\')\">';\n"
         "  document.getElementById(\"bottomFJ\").appendChild(div);\n"
         "}\n";
}

std::string attachRowScripts(const AttachRowMarkup& markup) {
  return addAttachScript(markup) + std::string(kRemoveAttachRowScripts);
}

}  // namespace lumora::runtime::output
