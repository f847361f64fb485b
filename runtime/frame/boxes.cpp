// The prompt-box frame, the bars of the confirmation boxes, the box message
// encoder, the address check and the picker's script element.
#include "runtime/frame/boxes.h"

#include <cctype>
#include <optional>
#include <vector>

#include "runtime/text/html.h"

namespace lumora::runtime::frame {
namespace {

// Every line the boxes write ends with CR LF.
constexpr std::string_view kHead =
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
    "<title>系统提示</title>\r\n";

constexpr std::string_view kHeadLinks =
    "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
    "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\r\n";

constexpr std::string_view kBodyStart =
    "</head>\r\n"
    "<body topmargin=\"2\" leftmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\r\n"
    "<p></p><br>\r\n"
    "<center>\r\n"
    "<p align=\"center\"><br>\r\n"
    "<TABLE cellSpacing=0 cellPadding=0 width=230>\r\n"
    "<TR>\r\n"
    "<TD align=middle>\r\n"
    "<TABLE cellSpacing=0 cellPadding=0 width=308 bgColor=#336699>\r\n"
    "<TBODY>\r\n"
    "<TR>\r\n"
    "<TD height=2 width=89>\r\n"
    "<p align=\"center\">\u3000</p></TD>\r\n"
    "<TD height=20 width=215>\r\n"
    "<DIV align=left><font color=#ffffff>Quellin 系统提示</font></DIV></TD></TR></TBODY></TABLE>\r\n"
    "<div align=\"center\">\r\n";

constexpr std::string_view kBodyTableTop =
    "<TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699 height=100>\r\n"
    "<TBODY>\r\n"
    "<TR vAlign=top bgColor=#F5F5F5>\r\n"
    "<TD class=main1 width=292 height=53>\r\n";

constexpr std::string_view kBodyTableEnd = "</TBODY></TABLE>\r\n";

constexpr std::string_view kTail =
    "</div>\r\n"
    "<TABLE cellSpacing=0 cellPadding=0 width=307 bgColor=#6d8e4d>\r\n"
    "<TBODY>\r\n"
    "<TR>\r\n"
    "<TD width=119 height=2></TD>\r\n"
    "<TD width=206 height=2><div align=\"right\"></div></TD></TR></TBODY></TABLE>\r\n"
    "</TD></TR></TABLE>\r\n"
    "<p align=\"center\"><br></p>\r\n"
    "<div align=\"center\"></div>\r\n"
    "</center>\r\n"
    "<p><br></p>\r\n"
    "</body>\r\n"
    "</html>\r\n";

constexpr std::string_view kConfirmTitleBar = R"(<TABLE cellSpacing=0 cellPadding=0 width=308 bgColor=#336699>
<TBODY>
<TR>
<TD height=2 width="89">
<p align="center">　</TD>
<TD height=20 width="215">
<DIV align=left><font color=#ffffff>)";
constexpr std::string_view kConfirmTitleBarEnd = "</font></DIV></TD></TR></TBODY></TABLE>\n";

constexpr std::string_view kConfirmBoxEnd = R"(<TABLE cellSpacing=0 cellPadding=0 width=307 bgColor=#6d8e4d>
<TBODY>
<TR>
<TD width=119 height=2></TD>
<TD width=206 height=2></TD></TR></TBODY></TABLE></TD></TR></TABLE>
</center>
</form>
</body>
</html>
)";

// ---- the message encoder ----

struct Attribute {
  std::string name;  // lower-cased
  std::string value;
};

struct Tag {
  bool closing = false;
  std::string name;  // lower-cased
  std::vector<Attribute> attributes;
  std::size_t end = 0;  // index after '>'
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool allOf(std::string_view s, std::string_view extra) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string_view::npos)
      return false;
  return true;
}

// Reads the tag that starts at raw[pos] == '<'; nullopt when it is no
// well-formed tag.
std::optional<Tag> readTag(std::string_view raw, std::size_t pos) {
  Tag tag;
  std::size_t i = pos + 1;
  if (i < raw.size() && raw[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const std::size_t nameStart = i;
  while (i < raw.size() && isAlpha(raw[i])) ++i;
  if (i == nameStart) return std::nullopt;
  tag.name = toLowerAscii(raw.substr(nameStart, i - nameStart));
  while (true) {
    const std::size_t before = i;
    while (i < raw.size() && isSpace(raw[i])) ++i;
    if (i >= raw.size()) return std::nullopt;
    if (raw[i] == '>') break;
    if (raw[i] == '/' && i + 1 < raw.size() && raw[i + 1] == '>') {
      ++i;
      break;
    }
    if (i == before) return std::nullopt;  // attributes need a blank before them
    const std::size_t attrStart = i;
    while (i < raw.size() && isAlpha(raw[i])) ++i;
    if (i == attrStart) return std::nullopt;
    Attribute a{toLowerAscii(raw.substr(attrStart, i - attrStart)), {}};
    while (i < raw.size() && isSpace(raw[i])) ++i;
    if (i < raw.size() && raw[i] == '=') {
      ++i;
      while (i < raw.size() && isSpace(raw[i])) ++i;
      if (i >= raw.size()) return std::nullopt;
      if (raw[i] == '"' || raw[i] == '\'') {
        const std::size_t close = raw.find(raw[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        a.value = std::string(raw.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        const std::size_t valueStart = i;
        while (i < raw.size() && !isSpace(raw[i]) && raw[i] != '>') ++i;
        a.value = std::string(raw.substr(valueStart, i - valueStart));
      }
    }
    for (const Attribute& seen : tag.attributes)
      if (seen.name == a.name) return std::nullopt;
    tag.attributes.push_back(std::move(a));
  }
  tag.end = i + 1;
  return tag;
}

// "javascript:window.close();" and "window.close()" are the same action.
std::optional<std::string_view> buttonAction(std::string_view onclick) {
  std::string s(onclick);
  constexpr std::string_view kPrefix = "javascript:";
  if (s.size() >= kPrefix.size() && iequals(std::string_view(s).substr(0, kPrefix.size()), kPrefix))
    s.erase(0, kPrefix.size());
  while (!s.empty() && (isSpace(s.back()) || s.back() == ';')) s.pop_back();
  while (!s.empty() && isSpace(s.front())) s.erase(0, 1);
  for (std::string_view action : kBoxButtonActions)
    if (s == action) return action;
  return std::nullopt;
}

bool isOneOf(std::string_view v, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed)
    if (iequals(v, a)) return true;
  return false;
}

// The allowed tag written again from its parts; nullopt when not allowed.
std::optional<std::string> rewriteTag(const Tag& tag) {
  if (tag.closing) {
    if (!tag.attributes.empty()) return std::nullopt;
    if (tag.name == "font" || tag.name == "p") return "</" + tag.name + ">";
    return std::nullopt;
  }
  if (tag.name == "br") {
    if (!tag.attributes.empty()) return std::nullopt;
    return std::string("<br>");
  }
  std::string out = "<" + tag.name;
  if (tag.name == "font") {
    for (const Attribute& a : tag.attributes) {
      if (a.name == "color" && allOf(a.value, "#")) {
        out += " color=\"" + a.value + "\"";
      } else if (a.name == "size" && allOf(a.value, "+-")) {
        out += " size=\"" + a.value + "\"";
      } else {
        return std::nullopt;
      }
    }
    return out + ">";
  }
  if (tag.name == "p") {
    for (const Attribute& a : tag.attributes) {
      if (a.name != "align" || !isOneOf(a.value, {"left", "center", "right", "justify"}))
        return std::nullopt;
      out += " align=\"" + toLowerAscii(a.value) + "\"";
    }
    return out + ">";
  }
  if (tag.name == "input") {
    bool isButton = false;
    for (const Attribute& a : tag.attributes) {
      if (a.name == "type" && iequals(a.value, "button")) {
        isButton = true;
        out += " type=\"button\"";
      } else if (a.name == "value") {
        out += " value=\"" + html::attr(std::string_view(a.value)) + "\"";
      } else if ((a.name == "class" || a.name == "id" || a.name == "name") &&
                 allOf(a.value, "_-")) {
        out += " " + a.name + "=\"" + a.value + "\"";
      } else if (a.name == "onclick") {
        const auto action = buttonAction(a.value);
        if (!action) return std::nullopt;
        out += " onclick=\"" + std::string(*action) + "\"";
      } else {
        return std::nullopt;
      }
    }
    if (!isButton) return std::nullopt;
    return out + ">";
  }
  return std::nullopt;
}

// The inside of a single-quoted script string in a double-quoted attribute:
// js::str, with its quote escapes turned into hex escapes so that no
// character reference or quote is left for the HTML parser.
std::string attributeScriptString(std::string_view raw) {
  const std::string s = js::str(raw);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char next = s[++i];
      if (next == '"') {
        out += "\\x22";
      } else if (next == '\'') {
        out += "\\x27";
      } else {
        out += '\\';
        out += next;
      }
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

void writeMessageBox(PageContext& ctx, const BoxContent& box) {
  auto& out = ctx.response;
  out.write(kHead);
  out.write(box.headLinks.empty() ? kHeadLinks : box.headLinks);
  out.write(kBodyStart);
  out.write(kBodyTableTop);
  out.write("<p align=\"center\"><br>" + box.message + "</p></TD></TR>\r\n");
  if (box.hasButton) {
    out.write("<TR bgColor=#F5F5F5>\r\n");
    out.write("<TD class=main1 width=292 height=27>\r\n");
    out.write("<div align=\"center\"><input type=\"submit\" name=\"Submit2\" value=\"" +
              std::string(box.caption) + "\" class=\"buttons02\" size=\"3\" onclick=\"" +
              box.onclick + "\"></div></TD></TR>\r\n");
  }
  out.write(kBodyTableEnd);
  out.write(kTail);
}

void writeMessageBoxBody(PageContext& ctx) {
  auto& out = ctx.response;
  out.write(kBodyTableTop);
  out.write("<p align=\"center\"></p></TD></TR>\r\n");
  out.write(kBodyTableEnd);
}

void writeConfirmTitleBar(PageContext& ctx, std::string_view title) {
  ctx.response.write(kConfirmTitleBar);
  ctx.response.write(title);
  ctx.response.write(kConfirmTitleBarEnd);
}

void writeConfirmBoxEnd(PageContext& ctx) { ctx.response.write(kConfirmBoxEnd); }

std::string boxMessage(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + 16);
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '<') {
      if (const auto tag = readTag(raw, i)) {
        if (const auto rewritten = rewriteTag(*tag)) {
          out += *rewritten;
          i = tag->end;
          continue;
        }
      }
    }
    out += html::text(raw.substr(i, 1));
    ++i;
  }
  return out;
}

bool isSiteAddress(std::string_view address) {
  std::string s;
  for (char c : address)
    if (c != '\t' && c != '\r' && c != '\n') s += c == '\\' ? '/' : c;
  std::size_t first = 0;
  while (first < s.size() && static_cast<unsigned char>(s[first]) <= 0x20) ++first;
  s.erase(0, first);
  if (s.rfind("//", 0) == 0) return false;
  const std::size_t colon = s.find(':');
  return colon == std::string::npos || colon > s.find_first_of("/?#");
}

std::string siteAddressOrEmpty(std::string_view address) {
  return isSiteAddress(address) ? std::string(address) : std::string();
}

std::string navigateScript(std::string_view target, std::string_view address) {
  return std::string(target) + ".location.href='" + attributeScriptString(address) + "'";
}

int folderDepth(std::string_view toRoot) {
  int depth = 0;
  for (std::size_t at = toRoot.find("../"); at != std::string_view::npos; at = toRoot.find("../", at + 3)) ++depth;
  return depth;
}

std::string boxAddress(BoxPage page, int depth, std::string_view text, std::string_view returnAddress,
                       const BoxSpelling& spelling) {
  std::string out;
  for (int i = 0; i < depth; ++i) out += "../";
  if (!spelling.page.empty()) {
    out += spelling.page;
  } else {
    switch (page) {
      case BoxPage::url: out += "MessageBoxURL.asp"; break;
      case BoxPage::parentUrl: out += "MessageBoxPURL.asp"; break;
      case BoxPage::close: out += "MessageBoxClose.asp"; break;
      case BoxPage::back: out += "MessageBoxReturn.asp"; break;
      case BoxPage::none: out += "MessageboxNone.asp"; break;
      case BoxPage::sessionUrl: out += "MsgSessionURL.asp"; break;
      case BoxPage::sessionScript: out += "MsgURL.asp"; break;
    }
  }
  out += '?';
  out += spelling.msgName;
  out += '=';
  out += url::param(text);
  if (page == BoxPage::url || page == BoxPage::parentUrl) {
    out += '&';
    out += spelling.urlName;
    out += '=';
    if (spelling.wholeReturn)
      out += url::param(returnAddress);
    else
      out += returnAddress;
  }
  return out;
}

void messageBoxURL(PageContext& ctx, int depth, std::string_view text, std::string_view returnAddress,
                   const BoxSpelling& spelling) {
  ctx.response.redirect(boxAddress(BoxPage::url, depth, text, returnAddress, spelling));
}

void messageBoxPURL(PageContext& ctx, int depth, std::string_view text, std::string_view returnAddress,
                    const BoxSpelling& spelling) {
  ctx.response.redirect(boxAddress(BoxPage::parentUrl, depth, text, returnAddress, spelling));
}

void messageBoxClose(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling) {
  ctx.response.redirect(boxAddress(BoxPage::close, depth, text, {}, spelling));
}

void messageBoxReturn(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling) {
  ctx.response.redirect(boxAddress(BoxPage::back, depth, text, {}, spelling));
}

void messageBoxNone(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling) {
  ctx.response.redirect(boxAddress(BoxPage::none, depth, text, {}, spelling));
}

void msgSessionURL(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling) {
  ctx.response.redirect(boxAddress(BoxPage::sessionUrl, depth, text, {}, spelling));
}

void msgURL(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling) {
  ctx.response.redirect(boxAddress(BoxPage::sessionScript, depth, text, {}, spelling));
}

std::string pickerScriptTag(int depth) {
  std::string prefix;
  for (int i = 0; i < depth; ++i) prefix += "../";
  return "<script language=\"javascript\" src=\"" + prefix + "picker.js\"></script>\r\n";
}

}  // namespace lumora::runtime::frame
