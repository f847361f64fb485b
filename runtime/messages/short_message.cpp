// The short-message store and its emoticon conversion.
#include "runtime/messages/short_message.h"

#include <array>
#include <cctype>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/files/media_address.h"
#include "runtime/text/html.h"

namespace lumora::runtime::messages::shortmsg {
namespace {

constexpr std::string_view kFullColon = "\xEF\xBC\x9A";  // ：
// The end of a notice's header line: what follows it is the system's text.
constexpr std::string_view kNoticeMark = "<font color=red>【系统信息】</font>";

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t hit = text.find(from, at);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(at, hit - at));
    out.append(to);
    at = hit + from.size();
  }
  out.append(text.substr(at));
  return out;
}

std::string picture(int n) {
  return "<img src='image/img/" + std::to_string(n) + ".gif' border=0>";
}

struct Rule {
  std::string_view code;
  int picture;
};
// The fixed order matters: a code that begins with another one comes first
// (":)~" before ":)", ":()" before ":("), and "8)" before ":8".
constexpr std::array<Rule, 27> kRules = {{
    {":_", 14}, {":D", 1},  {"8)", 11},    {":~", 15}, {"=^_^=", 16}, {"b)", 17}, {":o", 18},
    {"?_?", 19}, {":0", 20}, {";)", 21},   {"K)", 2},  {"B)", 3},     {"^o^", 4}, {"*^_^*", 5},
    {":*", 6},  {":{", 7},  {":)~", 8},    {":()", 26}, {":(", 9},    {"@_@", 10}, {":)", 12},
    {":p", 13}, {"%(", 22}, {"*_*", 23},   {":8", 24}, {"&)", 25},    {"@_#", 27},
}};

// A run of message text cut into pieces; a piece a rule produced is final
// and no later rule looks into it.
struct Piece {
  std::string text;
  bool final = false;
};

void applyRule(std::vector<Piece>& pieces, const Rule& rule) {
  std::vector<Piece> out;
  for (Piece& p : pieces) {
    if (p.final) {
      out.push_back(std::move(p));
      continue;
    }
    std::size_t at = 0;
    for (;;) {
      const std::size_t hit = p.text.find(rule.code, at);
      if (hit == std::string::npos) break;
      if (hit > at) out.push_back({p.text.substr(at, hit - at)});
      out.push_back({picture(rule.picture), true});
      at = hit + rule.code.size();
    }
    if (at < p.text.size()) out.push_back({p.text.substr(at)});
  }
  pieces = std::move(out);
}

// Plain text between tags: entities ("&lt;", "&#39;") are kept out of the
// matching, so an escaped apostrophe before ")" does not read as ";)".
std::string convertText(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t amp = text.find('&', at);
    while (amp != std::string_view::npos) {
      const std::size_t semi = text.find(';', amp);
      const std::string_view name = semi == std::string_view::npos ? std::string_view()
                                                                   : text.substr(amp + 1, semi - amp - 1);
      bool entity = !name.empty() && name.size() <= 8;
      for (std::size_t i = 0; entity && i < name.size(); ++i)
        entity = std::isalnum(static_cast<unsigned char>(name[i])) || (i == 0 && name[i] == '#');
      if (entity) break;
      amp = text.find('&', amp + 1);
    }
    if (amp == std::string_view::npos) {
      pieces.push_back({std::string(text.substr(at))});
      break;
    }
    const std::size_t semi = text.find(';', amp);
    if (amp > at) pieces.push_back({std::string(text.substr(at, amp - at))});
    pieces.push_back({std::string(text.substr(amp, semi - amp + 1)), true});
    at = semi + 1;
  }
  for (const Rule& rule : kRules) applyRule(pieces, rule);
  std::string out;
  for (const Piece& p : pieces) out += p.text;
  return out;
}

constexpr std::string_view kMediaOpen = "[mu]";
constexpr std::string_view kMediaClose = "[/mu]";

// The text between tags with its media pairs made players first.
std::string convertRun(std::string_view run, const MediaPolicy& media) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = run.find(kMediaOpen, at);
    if (open == std::string_view::npos) break;
    const std::size_t close = run.find(kMediaClose, open + kMediaOpen.size());
    if (close == std::string_view::npos) break;
    const std::string_view address =
        run.substr(open + kMediaOpen.size(), close - open - kMediaOpen.size());
    if (!isMediaAddress(address, media.siteHost)) {
      // Left as typed; the text after the closing marker is looked at anew.
      out += convertText(run.substr(at, close + kMediaClose.size() - at));
      at = close + kMediaClose.size();
      continue;
    }
    out += convertText(run.substr(at, open - at));
    out += "<br><center><embed src='" + std::string(address) +
           "' height=45 width=250 loop=true autostart=false></embed></center>";
    at = close + kMediaClose.size();
  }
  out += convertText(run.substr(at));
  return out;
}

}  // namespace

std::string stamp(const Date& when) {
  std::string minute = std::to_string(when.minute);
  if (minute.size() < 2) minute.insert(0, "0");
  return std::to_string(when.year) + "-" + std::to_string(when.month) + "-" + std::to_string(when.day) + " " +
         std::to_string(when.hour) + std::string(kFullColon) + minute;
}

std::string header(Header kind, const Date& when, std::string_view senderName,
                   std::string_view recipientName) {
  const std::string names = html::text(senderName) + " 对 " + html::text(recipientName) + " 说：";
  switch (kind) {
    case Header::OneToOne:
      return "（" + stamp(when) + "） " + names;
    case Header::Broadcast:
      return "（" + stamp(when) + "） " + names + "<font color=red>【多点传播】</font>";
    case Header::ForumReply:
      return "(" + replaceAll(stamp(when), kFullColon, ":") + ") " + names;
    case Header::Notice:
      return "（" + stamp(when) + "） " + names + std::string(kNoticeMark);
  }
  return {};
}

std::string body(const Font& font, std::string_view typed) {
  std::string attributes;
  if (!font.face.empty()) attributes += "face='" + html::attr(font.face) + "'";
  if (!font.color.empty()) attributes += " color='" + html::attr(font.color) + "'";
  if (!font.size.empty()) {
    const Value size(font.size);
    if (!vb::isNumeric(size)) throw VbError(vberr::kTypeMismatch, "类型不匹配");
    const std::string lineHeight = Value(size.toDouble() + 10).toText();
    attributes += "style='font-size:" + html::attr(font.size) + "px;line-height:" + lineHeight + "px'";
  }
  std::string text = replaceAll(typed, "<", "&lt;");
  text = replaceAll(text, ">", "&gt;");
  text = replaceAll(text, "'", "&#39;");
  text = replaceAll(text, "\r", "<br>");
  if (font.underline) text = "<u>" + text + "</u>";
  if (font.italic) text = "<i>" + text + "</i>";
  if (font.bold) text = "<b>" + text + "</b>";
  return "<font " + attributes + ">" + text + "</font>";
}

std::string content(std::string_view headerLine, std::string_view bodyText) {
  return std::string(headerLine) + "\r" + std::string(bodyText) + "\r";
}

Value store(db::Connection& db, const Message& m) {
  db.execute(
      "INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, SendDate, IsLooked)"
      " VALUES (?, ?, ?, ?, ?)",
      {m.sender, m.receiver, m.content, m.sendDate, "0"});
  return db.lastInsertId("OA_ShortMsg");
}

std::string changeimg(std::string_view stored, const MediaPolicy& media) {
  // The header line names the time and the two sides: never converted; nor
  // is the text of a notice, which the system wrote (a meeting's "14:0").
  const std::size_t cr = stored.find('\r');
  if (cr == std::string_view::npos || stored.substr(0, cr).ends_with(kNoticeMark)) return std::string(stored);
  std::string out(stored.substr(0, cr + 1));
  std::size_t at = cr + 1;
  while (at < stored.size()) {
    const std::size_t lt = stored.find('<', at);
    if (lt == std::string_view::npos) {
      out += convertRun(stored.substr(at), media);
      break;
    }
    out += convertRun(stored.substr(at, lt - at), media);
    const std::size_t gt = stored.find('>', lt);
    if (gt == std::string_view::npos) {
      out += stored.substr(lt);
      break;
    }
    out += stored.substr(lt, gt - lt + 1);
    at = gt + 1;
  }
  return out;
}

}  // namespace lumora::runtime::messages::shortmsg
