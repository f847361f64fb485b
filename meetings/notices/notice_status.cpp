// The three groups of a notice's status row.
#include "meetings/notices/notice_status.h"

#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/html.h"

namespace lumora::meetings::notices {
namespace {

[[noreturn]] void damaged() { throw VbError(vberr::kSubscript, "Subscript out of range"); }

// The short-message link and the card link of one person.
std::string links(const std::string& account, const std::string& name) {
  const std::string message = "../ShortMsg.asp?TrueName=" + url::param(name) + "&UserName=" + url::param(account);
  return "<a href=\"" + html::attr("javascript:OpenSmallWindows('" + js::str(message) + "');") +
         "\"><img src=\"../forum/images/profile.gif\" border=\"0\" width=\"22\" height=\"11\" alt=\"" +
         html::attr("给“" + name + "”发送消息") + "\"></a>\n<a href=\"" +
         html::attr("../PeopleInforDis.asp?UserName=" + url::param(account)) +
         "\"><img src=\"../forum/images/email.gif\" border=\"0\" width=\"24\" height=\"11\" alt=\"" +
         html::attr("给 " + name + " 发送Email") + "\"></a>";
}

// A group of the flags: the members among each block of four positions
// make one row of the group table.
template <class Belongs>
std::string flagGroup(std::string_view label, const std::vector<std::string>& items, const Names& names,
                      Belongs belongs) {
  std::string rows;
  long long position = 0;
  bool open = false;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    if (position % 4 == 0) {
      rows += "<tr>";
      open = true;
    }
    const std::vector<std::string> fields = vb::split(item, "-");
    if (belongs(fields)) {
      const std::string name = names.of(fields[0]);
      rows += "<td nowrap>&nbsp;" + html::text(name) + "：\n" + links(fields[0], name) + "</td>";
    }
    if (position % 4 == 3) {
      rows += "</tr>\n";
      open = false;
    }
    ++position;
  }
  if (open) rows += "</tr>\n";
  return "<tr height=\"23\"><td nowrap><font color=\"#ff6000\">" + std::string(label) +
         "</font></td><td width=\"100%\"><table border=\"0\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\""
         " width=\"100%\" cellspacing=\"0\">\n" + rows + "</table></td></tr>\n";
}

std::string answerGroup(long long key, const std::vector<std::string>& items, const Answers& answers,
                        const Names& names, std::string_view answer) {
  std::string rows;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    const std::string account = itemAccount(item);
    if (answers.isAgree(key, account) != answer) continue;
    const std::string name = names.of(account);
    rows += "<tr height=\"23\"><td nowrap width=\"60\">" + links(account, name) + "</td><td nowrap width=\"100\">&nbsp;" +
            html::text(name) + "</td><td>回复说明：" + html::text(answers.feedDis(key, account)) + "</td></tr>\n";
  }
  return "<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"Silver\" width=\"100%\" cellspacing=\"0\">\n" +
         rows + "</table>";
}

}  // namespace

std::string statusTable(const db::Row& notice, const Answers& answers, const Names& names) {
  if (notice["CanYuRen"].isNull()) damaged();
  const long long key = notice["OAID"].toInt64();
  const std::vector<std::string> items = statusItems(notice["CanYuRen"].toText());
  std::string out = "<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\" width=\"100%\""
                    " cellspacing=\"0\">\n";
  out += flagGroup("未阅", items, names, [](const std::vector<std::string>& f) {
    if (f.size() < 2) damaged();
    return f[1] == "0";
  });
  out += flagGroup("已阅未回复", items, names, [](const std::vector<std::string>& f) {
    if (f.size() < 3) damaged();
    return f[1] == "1" && f[2] == "0";
  });
  out += "<tr height=\"23\"><td nowrap><font color=\"#ff6000\">已阅已回复</font></td><td width=\"100%\">"
         "<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"Silver\" width=\"100%\" cellspacing=\"0\">\n"
         "<tr><td align=\"right\" width=\"50\">参加：</td><td>" + answerGroup(key, items, answers, names, "1") +
         "</td></tr>\n<tr><td align=\"right\" width=\"50\">不参加：</td><td>" +
         answerGroup(key, items, answers, names, "0") + "</td></tr>\n</table></td></tr>\n";
  return out + "</table>";
}

}  // namespace lumora::meetings::notices
