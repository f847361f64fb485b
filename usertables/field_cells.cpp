// Field values as the engine's lists and the record detail show them.
#include "usertables/field_cells.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "usertables/engine_tables.h"

namespace lumora::usertables {

std::string pictureAddress(const std::string& tableKey, const std::string& type, const std::string& recordKey,
                           const std::string& zdmc) {
  return "Usr_showpic.asp?CurrentUsrID=" + url::param(tableKey) + "&TableType=" + url::param(type) + "&UsrID=" +
         url::param(recordKey) + "&zdmc=" + url::param(vb::mid(zdmc, 3));
}

std::string fieldValueHtml(const db::Row& d, const Value& v, const std::string& pictureSrc, const CellStyle& style) {
  const std::string type = d["zdlx"].toText();
  const bool bytes = v.kind() == Value::Kind::Bytes;
  const std::string text = bytes ? std::string() : v.toText();
  if (type == "图片型") {
    if (v.isNull() || (bytes ? v.rawBytes().empty() : text.empty())) return {};
    return "<img src=\"" + html::attr(pictureSrc) + "\"" +
           (style.pictureAlt ? " alt=\"如果您看不到该图片,请您点击下面的刷新按钮.\"" : "") +
           (flag(d["xdtp"]) ? " width=\"" + html::attr(d["photowidth"]) + "\" height=\"" + html::attr(d["photoheight"]) + "\""
                            : std::string()) + "><br>";
  }
  if (type == "电子邮件型") return "<a href=\"mailto:" + html::attr(text) + "\">" + html::text(text) + "</a>";
  if (type == "下拉列表型" || type == "省市网点型")
    return html::text(style.lists == ListJoin::FullComma ? vb::replace(text, "&", "，") : text);
  if (type == "下载导航型") {
    if (text.empty()) return {};
    const std::size_t at = text.find("+++");
    const std::string address = at == std::string::npos ? text : text.substr(0, at);
    const std::string label = at == std::string::npos ? text : text.substr(at + 3);
    // Only web addresses and addresses of this site become links.
    const bool linkable = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0 ||
                          runtime::isSiteAddress(address);
    return linkable ? "<a href=\"" + html::attr(address) + "\" target=\"_blank\">" + html::text(label) + "</a>"
                    : html::text(label);
  }
  return html::text(text);
}

}  // namespace lumora::usertables
