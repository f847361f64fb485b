// The topic table and the page bar.
#include "forum/topic_table.h"

#include <algorithm>
#include <map>

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::forum {
namespace {

struct LastPost {
  std::string date;
  Value account, name;
};

// The newest post of each thread, by one query over the shown threads:
// each thread's last post is found at the end of its index range, so a
// long thread costs what a short one does.
std::map<long long, LastPost> lastPosts(db::Connection& db, const std::vector<db::Row>& topics) {
  std::map<long long, LastPost> out;
  if (topics.empty()) return out;
  std::string marks;
  std::vector<Value> params;
  for (const db::Row& r : topics) {
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(r["fdid"]);
  }
  const auto rows = db.query(
      "SELECT d.fdthread, d.fddate, d.UserName, u.TureName AS turename"
      " FROM OA_ForumDetail d LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName"
      " WHERE d.fdid IN (SELECT (SELECT l.fdid FROM OA_ForumDetail l WHERE l.fdthread = t.fdthread"
      " ORDER BY l.fddate DESC, l.fdid DESC LIMIT 1) FROM OA_ForumDetail t WHERE t.fdid IN (" + marks + "))",
      params);
  for (const db::Row& r : rows) {
    const Value& d = r["fddate"];
    std::string shown;
    if (!d.isNull() && !d.isEmpty()) shown = vb::formatStyle20(d.toDate());
    out[r["fdthread"].toInt64()] = {shown, r["UserName"], r["turename"]};
  }
  return out;
}

constexpr std::string_view kFont = "<font face=\"tahoma,verdana,\">";

std::string fonted(const std::string& s) { return std::string(kFont) + s + "</font>"; }

std::string text(const Value& v) { return v.isNull() ? std::string() : html::text(v); }

}  // namespace

std::optional<std::string_view> sortColumn(std::string_view asked) {
  struct Key {
    std::string_view value, column;
  };
  static constexpr Key kKeys[] = {{"fdDate", "d.fddate"},
                                  {"turename", "u.TureName"},
                                  {"fdHitTime", "d.fdhittime"},
                                  {"fdReplyCount", "d.fdReplyCount"}};
  for (const Key& k : kKeys)
    if (iequals(k.value, asked)) return k.column;
  return std::nullopt;
}

std::string topicTable(db::Connection& db, const std::vector<db::Row>& topics, const TopicTableOptions& o) {
  const auto last = lastPosts(db, topics);
  const bool boards = o.boardColumn == BoardColumn::Yes;
  std::string s =
      "<table width=\"760\" cellpadding=\"4\" cellspacing=\"1\">\n<tr bgcolor=\"#5d7790\" align=\"center\">"
      "<td width=\"3%\"></td>"
      "<td width=\"3%\" nowrap><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>点击</b></font></td>"
      "<td><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>主题</b></font></td>"
      "<td nowrap><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>作者</b></font></td>"
      "<td nowrap><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>回复</b></font></td>"
      "<td width=\"10%\" nowrap><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>最后回复</b></font></td>"
      "<td nowrap><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>回复人</b></font></td>";
  if (boards) s += "<td nowrap><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>所在论坛</b></font></td>";
  s += "</tr>\n";
  for (const db::Row& r : topics) {
    const auto found = last.find(r["fdthread"].toInt64());
    const LastPost lp = found == last.end() ? LastPost{} : found->second;
    const std::string author = authorLink(r["UserName"], r["turename"]);
    const std::string poster = lp.account.isEmpty() && lp.name.isEmpty() ? std::string() : authorLink(lp.account, lp.name);
    s += "<tr><td align=\"center\" bgcolor=\"#efefef\" width=\"3%\">" + faceIcon(r["fdFace"]) + "</td>";
    s += "<td align=\"center\" bgcolor=\"#dedede\">" + fonted(text(r["fdhittime"])) + "</td>";
    s += "<td bgcolor=\"#efefef\" width=\"100%\">" +
         fonted("<a class=\"topic\" href=\"Read.asp?TypeNo=" + html::attr(url::param(o.board)) +
                "&amp;thread=" + html::attr(url::param(r["fdthread"])) + "\">" + text(r["fdsubject"]) +
                "</a> <span class=\"byte\">" + text(r["fdsize"]) + " bytes</span>") +
         "</td>";
    s += "<td align=\"center\" bgcolor=\"#dedede\" nowrap>" + (boards ? fonted(author) : author) + "</td>";
    s += "<td align=\"center\" bgcolor=\"#efefef\">" + fonted(text(r["fdReplyCount"])) + "</td>";
    s += "<td bgcolor=\"#efefef\" nowrap class=\"time\">" + fonted(lp.date) + "</td>";
    s += "<td align=\"center\" bgcolor=\"#dedede\" nowrap>" + fonted(poster) + "</td>";
    if (boards) s += "<td align=\"center\" bgcolor=\"#dedede\" nowrap>" + fonted(text(r["fdforumname"])) + "</td>";
    s += "</tr>\n";
  }
  s += "</table>\n";
  return s;
}

PagePosition positionOf(const Value& currentPage, const Value& whatPage, long long total, long long pageSize) {
  PagePosition p;
  p.total = total;
  p.pageSize = pageSize < 1 ? 1 : pageSize;
  p.pages = total / p.pageSize + (total % p.pageSize ? 1 : 0);
  const std::string asked = currentPage.isNull() ? std::string() : currentPage.toText();
  const long long page = asked.empty() ? 1 : whole::read(asked, whole::kPageNumber).value_or(0);
  p.page = std::max(1LL, std::min(page, p.pages));
  const std::string what = whatPage.isNull() ? std::string() : whatPage.toText();
  const bool atPage = what == "Privous" || what == "Next" || what == "Last" || what == "Go";
  p.offset = atPage ? (p.page - 1) * p.pageSize : 0;
  return p;
}

std::string pageBar(const PagePosition& p, Bar which, std::string_view linkBase) {
  const bool top = which == Bar::Top;
  const std::string box = top ? "CurrentPageTop" : "CurrentPageBottom";
  const std::string button = top ? "cmd_SelectPageTop" : "cmd_SelectPageBottom";
  std::string s =
      "<table width=\"760\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr bgcolor=\"#AAE3FF\"><td>";
  if (p.pages > 1)
    s += "<font style=\"font-size:9pt\">选择页：</font><input type=\"text\" name=\"" + box + "\" id=\"" + box +
         "\" size=\"1\" style=\"font-family:宋体;font-size:9pt;height:20px;width:29px\">"
         "<input type=\"button\" name=\"" + button + "\" id=\"" + button +
         "\" value=\"Go\" style=\"font-family:arial;font-size:9pt\" onclick=\"" + button + "_onclick()\">";
  s += "</td><td align=\"right\" style=\"font-size:9pt\">";
  const std::string n = std::to_string(p.total), size = std::to_string(p.pageSize);
  const std::string page = "<font color=\"#ff6000\">" + std::to_string(p.page) + "</font>";
  if (top)
    s += "共 " + n + " 条&nbsp; 每页" + size + "条&nbsp;&nbsp;目前第" + page + "页/共" + std::to_string(p.pages) + "页&nbsp;&nbsp;";
  else
    s += "共 " + n + " 条&nbsp; 每页" + size + "条&nbsp;&nbsp;&nbsp;目前第&nbsp;" + page + "页/共" +
         std::to_string(p.pages) + "页&nbsp;&nbsp;";
  const auto link = [&](long long target, std::string_view word, std::string_view label) {
    return "[<a href=\"" + std::string(linkBase) + "nRecordCount=" + n + "&amp;CurrentPage=" +
           std::to_string(target) + "&amp;WhatPage=" + std::string(word) + "\">" + std::string(label) + "</a>]";
  };
  if (p.page > 1) s += link(1, "First", "首页") + link(p.page - 1, "Privous", "上一页");
  if (p.page < p.pages) s += link(p.page + 1, "Next", "下一页") + link(p.pages, "Last", "尾页");
  s += "</td></tr></table>\n";
  return s;
}

std::string pageBarScript() {
  return "<script language=\"javascript\">\n"
         "function cmd_SelectPageTop_onclick() {\n"
         "  document.frmList.CurrentPage.value = document.frmList.CurrentPageTop.value;\n"
         "  document.frmList.submit();\n}\n"
         "function cmd_SelectPageBottom_onclick() {\n"
         "  document.frmList.CurrentPage.value = document.frmList.CurrentPageBottom.value;\n"
         "  document.frmList.submit();\n}\n"
         "</script>\n";
}

std::string hidden(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(value) + "\">\n";
}

}  // namespace lumora::forum
