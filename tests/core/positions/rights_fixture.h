// Shared by the position tests: an editor signed in with given rights, the
// site's module list, the right boxes of an editor page read back, and the
// editor's submit check run over them as the browser runs it.
#pragma once

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::testkit {

struct Box {
  std::string name, value;
  bool checked = false, hidden = false;
};

// Every checkbox of the page in document order.
inline std::vector<Box> boxesOf(const std::string& body) {
  std::vector<Box> boxes;
  static const std::regex input(R"re(<input type="checkbox" name="([^"]*)"([^>]*)>)re");
  static const std::regex value(R"re(value="([^"]*)")re");
  for (std::sregex_iterator it(body.begin(), body.end(), input), end; it != end; ++it) {
    const std::string attrs = (*it)[2];
    Box b{(*it)[1], ""};
    std::smatch v;
    if (std::regex_search(attrs, v, value)) b.value = v[1];
    b.checked = attrs.find("checked") != std::string::npos;
    b.hidden = attrs.find("display:none") != std::string::npos;
    boxes.push_back(b);
  }
  return boxes;
}

inline std::vector<std::string> namesOf(const std::vector<Box>& boxes, bool hidden) {
  std::vector<std::string> names;
  for (const Box& b : boxes)
    if (b.hidden == hidden && b.name.rfind("MENUCHECK", 0) != 0) names.push_back(b.name);
  return names;
}

// The section titles the editor shows, in page order.
inline std::vector<std::string> sectionTitles(const std::string& body) {
  std::vector<std::string> titles;
  static const std::regex title(R"re(<font color= "#ff6000">([^<]*)</b>)re");
  for (std::sregex_iterator it(body.begin(), body.end(), title), end; it != end; ++it)
    titles.push_back((*it)[1]);
  return titles;
}

enum class Ticks { AsLoaded, AllShown };

// The FunList value check() posts: its entries read from the page's script,
// applied to the page's boxes, ticked as loaded or every shown box ticked.
inline std::string submitted(const std::string& body, Ticks ticks) {
  std::vector<Box> boxes = boxesOf(body);
  for (Box& b : boxes)
    if (ticks == Ticks::AllShown && !b.hidden) b.checked = true;
  const std::size_t from = body.find("var strFunList");
  const std::size_t to = body.find("window.form1.FunList.value");
  const std::string script = body.substr(from, to - from);
  static const std::regex entry(
      R"re(HasThisElement\("(\w+)"\)|substring\(0,(\d+)\)=="(\w+)"(?: && document\.form1\.elements\[i\]\.name!="(\w+)")?)re");
  std::string list;
  for (std::sregex_iterator it(script.begin(), script.end(), entry), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      for (const Box& b : boxes) {
        if (b.name != m[1]) continue;
        if (b.checked) list += "*" + b.name;
        break;
      }
      continue;
    }
    for (const Box& b : boxes)
      if (b.name.rfind(m[3], 0) == 0 && b.name != m[4].str() && b.checked) list += "*" + b.name;
  }
  return list + "*";
}

class PositionsTest : public PageTest {
 protected:
  void setModules(const std::string& modules) {
    exec("DELETE FROM Usr_Init");
    exec("INSERT INTO Usr_Init (SysName, SystemModels) VALUES ('Lumora移动办公系统', ?)", {modules});
  }
  long long addDepartment(const std::string& name, long long parent) {
    exec("INSERT INTO ZQ_Department (DepartName, ParentID) VALUES (?, ?)", {name, parent});
    return db().lastInsertId("ZQ_Department").toInt64();
  }
  long long addPosition(long long department, const std::string& name, const std::string& funList) {
    exec("INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (?, ?, ?)",
         {department, name, funList});
    return db().lastInsertId("ZQ_DutyPower").toInt64();
  }
  std::string funListOf(long long position) {
    return scalar("SELECT FunList FROM ZQ_DutyPower WHERE ZQID = ?", {position}).toText();
  }
  Reply editor(const std::string& mode, long long department, const std::string& position = "") {
    Fields q{{"AddOrEdit", mode}, {"DepartmentID", std::to_string(department)}};
    if (!position.empty()) q.push_back({"ZQID", position});
    return get("/ZQ_DutyPower.asp", q);
  }
  Reply save(const std::string& position, long long department, const std::string& name,
             const std::string& funList) {
    return post("/ZQ_DutyPowerDo.asp", {{"ZQID", position},
                                        {"Department", std::to_string(department)},
                                        {"DutyName", name},
                                        {"FunList", funList}});
  }
};

}  // namespace lumora::testkit
