// Shared by the frame and menu tests: signing in with exact position right
// lists, the site's module list, and reading a menu back from either page.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::testkit {

class MenuTest : public PageTest {
 protected:
  // Signs in `user` holding one position per FunList text, written as given.
  void signInPositions(const std::string& user, const std::vector<std::string>& funLists) {
    signIn(user);
    std::string duty;
    for (const std::string& funList : funLists) {
      exec("INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (1, ?, ?)", {user, funList});
      if (!duty.empty()) duty += ",";
      duty += db().lastInsertId("ZQ_DutyPower").toText() + "*1";
    }
    setDuty(user, duty);
  }
  void setDuty(const std::string& user, const std::string& duty) {
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = ?", {duty, user});
    session().set("OADuty", duty);
  }
  void setModules(const std::string& modules) {
    exec("DELETE FROM Usr_Init");
    exec("INSERT INTO Usr_Init (SysName, SystemModels) VALUES ('Lumora移动办公系统', ?)", {modules});
  }
};

// A menu as "group:entry,entry" lines, the way both menus show it.
using MenuLines = std::vector<std::string>;

// A script string literal's text (the escapes the page writes).
inline std::string unescapeScript(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
    } else if (s[i + 1] == 'x' && i + 3 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[++i];
    }
  }
  return out;
}

// From the tree document's generateTree(): folders and their entries.
inline MenuLines treeMenuOf(const std::string& body) {
  MenuLines lines;
  static const std::regex statement(
      R"re(leafNode\("((?:[^"\\]|\\.)*)"\)|generateDocEntry\(0, "((?:[^"\\]|\\.)*)", "(?:[^"\\]|\\.)*", ""\))re");
  for (std::sregex_iterator it(body.begin(), body.end(), statement), end; it != end; ++it) {
    if ((*it)[1].matched) {
      lines.push_back(unescapeScript((*it)[1].str()) + ":");
    } else if (!lines.empty()) {
      std::string& last = lines.back();
      if (last.back() != ':') last += ",";
      last += unescapeScript((*it)[2].str());
    }
  }
  return lines;
}

// Element text back from the entities the page writes.
inline std::string unhtml(std::string s) {
  for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t p = s.find(entity); p != std::string::npos; p = s.find(entity, p + 1))
      s.replace(p, std::string_view(entity).size(), c);
  }
  return s;
}

// From the classic menu's layers: each group's bar label and captions.
inline MenuLines classicMenuOf(const std::string& body) {
  MenuLines lines;
  static const std::regex part(
      R"re(<DIV id=menulayer\d+Div>|<TD align=middle><A href="[^"]*" target="detail">([^<]*)</A></TD>|<FONT color=#ffffff>([^<]*) </FONT>)re");
  std::vector<std::string> captions;
  for (std::sregex_iterator it(body.begin(), body.end(), part), end; it != end; ++it) {
    if ((*it)[1].matched) {
      captions.push_back(unhtml((*it)[1].str()));
    } else if ((*it)[2].matched) {
      std::string line = (*it)[2].str() + ":";
      for (std::size_t i = 0; i < captions.size(); ++i) line += (i ? "," : "") + captions[i];
      lines.push_back(line);
    } else {
      captions.clear();
    }
  }
  return lines;
}

}  // namespace lumora::testkit
