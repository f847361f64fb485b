// The request types: the tree drawn from one query with the guard of the
// walks, the rights of the tree, form and save, the save with its checks
// made again on the server, and the names that travel from the tree's
// delete link through the prompt and the wait page to the delete.
#include <gmock/gmock.h>

#include "runtime/frame/startup.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::box;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Drives the request type pages over HTTP requests and checks both the markup they return and the
// rows they leave. The tests on the tree, the form and the links run signed in as keeper with one
// right, while the two parameterized fixtures start without a user, so that each case can choose
// its own or the test can sign in itself. Types are seeded straight into the table, which lets a
// test build trees that the form would refuse, such as a type that is its own parent. The last
// test follows a name along the links as a browser would, undoing the HTML escapes and sending the
// address as it stands.
constexpr std::string_view kList = "HelpDesk/ReqTypelist.asp";

// An attribute value as the browser reads it.
std::string unescape(std::string s) {
  // The ampersand comes last on purpose: done first, it would turn "&amp;lt;" into "&lt;" and then
  // into "<", one step too many.
  const std::pair<std::string_view, std::string_view> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&#x27;", "'"}, {"&amp;", "&"}};
  // The search goes on behind the inserted text, so a replacement is never read again as the start
  // of the same entity: "&amp;amp;" becomes "&amp;" and stays so.
  for (const auto& [from, to] : entities)
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
      s.replace(p, from.size(), to);
  return s;
}

// The address of the first link whose address starts with `start`.
std::string linkTo(const std::string& body, const std::string& start) {
  const std::size_t at = body.find("href=\"" + start);
  // No such link gives an empty text, which the caller has to check before it cuts the address up.
  if (at == std::string::npos) return {};
  // Skips the six characters of href=" so that the address itself is left. It ends at the next
  // double quote, so a quote in a name must arrive escaped or encoded.
  const std::size_t from = at + 6;
  return unescape(body.substr(from, body.find('"', from) - from));
}

// Signs in with the one right these pages ask for and seeds nothing, so counts in the tests start
// from an empty type table.
class RequestTypes : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("keeper", {"CHKQAA09"});
  }
  // Sends a query exactly as it was written in a link. The get of the fixture takes separate field
  // values, which would hide a wrong encoding in the page under test.
  Reply getRaw(const std::string& path, const std::string& rawQuery) {
    Request::Init init;
    init.method = "GET";
    init.path = path;
    init.rawQuery = rawQuery;
    return send(std::move(init));
  }
  // Builds the fields of the save form. An empty key stands for a new type, any other for an edit.
  Fields save(const std::string& key, const std::string& parent, const std::string& name, const std::string& order,
              const std::string& remark = "说明") {
    return {{"ReqTypeID", key}, {"ParentID", parent}, {"ReqTypeName", name}, {"OrderNumber", order}, {"Remark", remark}};
  }
};

TEST_F(RequestTypes, TreeDrawsReachableTypesInOrderAndSkipsBrokenOnes) {
  // Two top-level types out of key order, a child and a grandchild.
  const long long later = type("后", 0, 2);
  // Stored second but with the lower order number, so a sort by key would put it behind the other
  // one.
  const long long first = type("先", 0, 1);
  const long long child2 = type("子二", later);
  const long long child1 = type("子一", later, 9);
  const long long grand = type("孙", child1);
  // No type has the key 999, so no path from the top leads here.
  const long long orphan = type("孤儿", 999);
  const long long self = type("自己", 0);
  // The type's own key is known only once it is stored, so the loop onto itself is made by an
  // update.
  exec("UPDATE ZQ_ReqType SET ParentID = ReqTypeID WHERE ReqTypeID = ?", {self});
  // A chain deeper than the walk may go, under a top-level type.
  long long parent = type("深", 0, 3);
  // Each pass hangs the new type under the one before, which gives 70 levels below the top-level
  // type.
  for (int i = 0; i < 70; ++i) parent = type("层" + std::to_string(i), parent);

  const Reply r = get("/HelpDesk/ReqTypeList.asp");
  const std::string& b = r.body;
  // The "i" and the closing quote belong to the search text: without them key 1 would also match
  // the row of key 12.
  auto at = [&](long long key) { return b.find("id=\"Out" + std::to_string(key) + "i\""); };
  ASSERT_NE(at(first), std::string::npos);
  // A missing row yields npos, the largest value, and so fails wherever it stands on the left of a
  // comparison. The grandchild stands only on the right, but the loop below looks for its id as
  // well.
  EXPECT_LT(at(first), at(later));
  // Children by key, whatever their order numbers; the grandchild under its parent.
  EXPECT_LT(at(later), at(child2));
  EXPECT_LT(at(child2), at(child1));
  EXPECT_LT(at(child1), at(grand));
  EXPECT_EQ(at(orphan), std::string::npos);
  EXPECT_EQ(at(self), std::string::npos);
  EXPECT_THAT(b, Not(HasSubstr("孤儿")));
  // Indents by depth, the folder ids and each type's container.
  for (const auto& [key, indent] : {std::pair{first, 30}, {child2, 60}, {grand, 90}}) {
    const std::string id = std::to_string(key);
    // Searching backwards from the folder's id finds the nearest cell before it, which is the
    // indent cell of the same row.
    const std::size_t line = b.rfind("<td nowrap width=\"", at(key));
    const std::string want = "<td nowrap width=\"" + std::to_string(indent) + "\">";
    EXPECT_EQ(b.substr(line, want.size()), want) << id;
    EXPECT_THAT(b, HasSubstr("id=\"Out" + id + "i\" style=\"cursor:pointer\" class=\"Outline\""));
    EXPECT_THAT(b, HasSubstr("<div id=\"Out" + id + "s\" style=\"display:\">"));
  }
  const std::string g = std::to_string(grand);
  EXPECT_THAT(b, HasSubstr("href=\"ReqType.asp?AddOrEdit=add&amp;ParentID=" + g + "\" title=\"新建下级请求类型\"> N </a>"));
  EXPECT_THAT(b, HasSubstr("href=\"ReqType.asp?AddOrEdit=edit&amp;ReqTypeID=" + g + "\" title=\"修改\"> M </a>"));
  // The name is encoded for the address, while the ampersand between the parameters is escaped for
  // the attribute.
  EXPECT_THAT(b, HasSubstr("href=\"DelReqType.asp?ReqTypeID=" + g + "&amp;ReqTypeName=" + urlEncode("孙") +
                           "\" title=\"删除\"> D </a>"));
  // Parent 0 is the top level, so this is the link that starts a new tree.
  EXPECT_THAT(b, HasSubstr("href=\"ReqType.asp?AddOrEdit=add&amp;ParentID=0\" title=\"新建下级请求类型\""));
  // The branch too deep is reported where it stops; the page goes on.
  EXPECT_THAT(b, HasSubstr("Routine : PQHelreqtypelist.reqtypemaintain"));
  // The report for one branch must not cut the page off: the closing tags still follow.
  EXPECT_THAT(b, HasSubstr("</body>\n</html>"));
}

TEST_F(RequestTypes, TreeWritesTheFoldingScriptFirstAndOfTheSiteScript) {
  const Reply r = get("/HelpDesk/ReqTypeList.asp");
  // Position 0, not merely present: the style block opens the page.
  EXPECT_EQ(r.body.find("<style type=\"text/css\">"), 0u);
  EXPECT_THAT(r.body, HasSubstr("<script language=\"javascript\" src=\"../treeview.js\"></script>"));
  EXPECT_THAT(r.body, HasSubstr("imgClosedFolder.src = \"../images/tree_CFolder.gif\";"));
  // The page of its own writes the same block and nothing else.
  newSession();
  // Asked for without a sign-in, unlike the tree.
  const Reply own = get("/HelpDesk/treeviewjs.asp");
  // Cuts the tree page to the length of the other one, so the comparison covers the shared block
  // and not what follows it.
  EXPECT_EQ(r.body.substr(0, own.body.size()), own.body);
  EXPECT_THAT(own.body, Not(HasSubstr("<html")));
}

struct RightCase {
  std::string name;
  std::string user;           // "" for no session
  std::vector<std::string> rights;
  bool served;
};

// Derives from the plain fixture and not from RequestTypes, whose SetUp signs in and would spoil
// the case without a session.
class RequestTypeRights : public testkit::HelpDeskTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(RequestTypeRights, TreeFormsAndSaveNeedTheRight) {
  const RightCase& c = GetParam();
  // One type is there from the start, so the count at the end is 2 when the save went through and
  // 1 when it was refused.
  const long long t = type("类型");
  if (!c.user.empty()) signIn(c.user, c.rights);
  const Reply tree = get("/HelpDesk/ReqTypeList.asp");
  const Reply add = get("/HelpDesk/ReqType.asp", {{"AddOrEdit", "add"}, {"ParentID", "0"}});
  const Reply edit = get("/HelpDesk/ReqType.asp", {{"AddOrEdit", "edit"}, {"ReqTypeID", std::to_string(t)}});
  // The posted values are good ones, so a refusal can only come from the rights.
  const Reply saved = post("/HelpDesk/ReqTypeDo.asp", {{"ReqTypeID", ""}, {"ParentID", "0"}, {"ReqTypeName", "新"},
                                                      {"OrderNumber", "1"}});
  // Comparing with c.served tests both directions: the title must be there for those who are
  // served and absent for the others.
  EXPECT_EQ(tree.body.find("请求类型管理") != std::string::npos, c.served);
  EXPECT_EQ(add.body.find("新建子请求类型") != std::string::npos, c.served);
  EXPECT_EQ(edit.body.find("修改请求类型") != std::string::npos, c.served);
  EXPECT_EQ(saved.location.has_value(), c.served);
  EXPECT_EQ(count("ZQ_ReqType"), c.served ? 2 : 1);
  if (c.user.empty()) {
    // Without a session the visitor is pointed to default.htm; a signed-in user who lacks the
    // right gets an empty page instead.
    EXPECT_THAT(add.body, HasSubstr("default.htm"));
  } else if (!c.served) {
    EXPECT_EQ(add.body, "");
    EXPECT_EQ(saved.body, "");
  }
}

// The user sa holds no right in its case and is served all the same. The clerk has a right, but
// not the one that counts here.
INSTANTIATE_TEST_SUITE_P(HelpDesk, RequestTypeRights, ::testing::Values(
    RightCase{"Sa", "sa", {}, true},
    RightCase{"Keeper", "keeper", {"CHKQAA09"}, true},
    RightCase{"OtherRight", "clerk", {"CHKQAA05"}, false},
    RightCase{"NoSession", "", {}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(RequestTypes, FormTitlesAndFields) {
  // The angle brackets in the name and the quote in the remark show whether the form escapes what
  // it prints.
  const long long parent = type("硬件<故障>");
  exec("UPDATE ZQ_ReqType SET OrderNumber = 7, Remark = 'a\"b' WHERE ReqTypeID = ?", {parent});
  const std::string key = std::to_string(parent);
  const Reply top = get("/HelpDesk/ReqType.asp", {{"AddOrEdit", "add"}, {"ParentID", "0"}});
  // Under parent 0 the title carries no name; under a stored parent that type's name stands in
  // parentheses.
  EXPECT_THAT(top.body, HasSubstr("&nbsp;新建子请求类型</font>"));
  EXPECT_THAT(top.body, HasSubstr("<input type=\"hidden\" name=\"ParentID\" value=\"0\">"
                                  "<input type=\"hidden\" name=\"ReqTypeID\" value=\"\">"));
  EXPECT_THAT(top.body, HasSubstr("href=\"../style.css\""));
  EXPECT_THAT(top.body, HasSubstr("src=\"../images/arrow1.gif\""));
  EXPECT_THAT(top.body, HasSubstr("<textarea name=\"Remark\" cols=\"47\" rows=\"7\"></textarea>"));
  const Reply child = get("/HelpDesk/ReqType.asp", {{"AddOrEdit", "add"}, {"ParentID", key}});
  EXPECT_THAT(child.body, HasSubstr("新建(硬件&lt;故障&gt;)子请求类型"));
  const Reply edit = get("/HelpDesk/ReqType.asp", {{"AddOrEdit", "edit"}, {"ReqTypeID", key}});
  EXPECT_THAT(edit.body, HasSubstr("修改请求类型"));
  // The limit of 15 in the form is the one the save applies again: 15 characters pass there and 16
  // do not.
  EXPECT_THAT(edit.body, HasSubstr("name=\"ReqTypeName\" class=\"longtext\" maxlength=\"15\" value=\"硬件&lt;故障&gt;\""));
  EXPECT_THAT(edit.body, HasSubstr("name=\"OrderNumber\" class=\"longtext\" value=\"7\""));
  EXPECT_THAT(edit.body, HasSubstr(">a&quot;b</textarea>"));
  EXPECT_THAT(edit.body, HasSubstr("alert(\"请输入合法请求类型序号，请求类型序号不能为负数。\")"));
  // Modes are exact.
  for (const Fields& f : {Fields{{"AddOrEdit", "Add"}, {"ParentID", "0"}}, Fields{{"ParentID", "0"}}})
    EXPECT_EQ(get("/HelpDesk/ReqType.asp", f).body, "");
}

struct SaveCase {
  std::string name;
  std::string key;     // "T" the stored type, "G" a gone type
  std::string parent;  // "T" the stored type, "G" a gone type
  std::string typeName, order;
  std::string msg;     // "" when the post is refused with the error report
  std::string stored;  // the new or changed row as "name|parent|order", "" for none
};

// Has no sign-in of its own, so the test does it before it posts.
class RequestTypeSaves : public testkit::HelpDeskTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(RequestTypeSaves, StoresOnlyWhatTheFormWouldSend) {
  const SaveCase& c = GetParam();
  signIn("keeper", {"CHKQAA09"});
  const long long stored = type("旧", 0, 4);
  // Stored and deleted again, which gives a well-formed key that no longer has a row.
  const long long gone = type("没了");
  exec("DELETE FROM ZQ_ReqType WHERE ReqTypeID = ?", {gone});
  // The keys are not known when the cases are written, so "T" and "G" are swapped for real ones
  // here. Anything else, such as "x" or an empty text, is posted unchanged.
  auto keyOf = [&](const std::string& k) {
    return k == "T" ? std::to_string(stored) : k == "G" ? std::to_string(gone) : k;
  };
  const Reply r = post("/HelpDesk/ReqTypeDo.asp", {{"ReqTypeID", keyOf(c.key)}, {"ParentID", keyOf(c.parent)},
                                                  {"ReqTypeName", c.typeName}, {"OrderNumber", c.order},
                                                  {"Remark", "说明"}});
  if (c.msg.empty()) {
    EXPECT_FALSE(r.location.has_value());
    EXPECT_THAT(r.body, HasSubstr(" Error "));
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelreqtypedo.I_init"));
  } else {
    EXPECT_EQ(r.location, box("../MessageBoxURL.asp", c.msg, kList));
  }
  std::vector<std::string> rows;
  // Sorting by key puts the old row before a new one. A parent equal to the stored key is written
  // back as "T", so a child added under it reads "子类型|T|0".
  for (const db::Row& row : query("SELECT ReqTypeName, ParentID, OrderNumber FROM ZQ_ReqType ORDER BY ReqTypeID"))
    rows.push_back(row[0].toText() + "|" + (row[1].toInt64() == stored ? "T" : row[1].toText()) + "|" + row[2].toText());
  std::vector<std::string> want;
  // An edit changes the one row there is, so its new form is all that is expected. In the other
  // cases "旧|0|4" must stay untouched, followed by the new row if the case has one.
  if (c.key == "T" && !c.stored.empty()) {
    want = {c.stored};
  } else {
    want = {"旧|0|4"};
    if (!c.stored.empty()) want.push_back(c.stored);
  }
  EXPECT_EQ(rows, want);
}

// EditKeepsTheParent posts a gone parent and still ends with parent 0, so an edit ignores that
// field, while an add with the same parent is refused. The order 1.5 is stored as 1, whereas -1,
// letters and an empty text store nothing. The length cases use Chinese characters, which take
// several bytes each in UTF-8, so the limit has to count characters.
INSTANTIATE_TEST_SUITE_P(HelpDesk, RequestTypeSaves, ::testing::Values(
    SaveCase{"AddTopLevel", "", "0", "新类型", "3", "新建请求类型成功", "新类型|0|3"},
    SaveCase{"AddChild", "", "T", "子类型", "0", "新建请求类型成功", "子类型|T|0"},
    SaveCase{"AddUnderAGoneParent", "", "G", "子类型", "1", "", ""},
    SaveCase{"AddParentNoNumber", "", "x", "子类型", "1", "", ""},
    SaveCase{"EditKeepsTheParent", "T", "G", "改名", "5", "更新请求类型成功", "改名|0|5"},
    SaveCase{"EditOfAGoneType", "G", "0", "改名", "5", "对不起，您要修改的请求类型已经不存在。", ""},
    SaveCase{"FractionReadAsItsWholePart", "", "0", "新", "1.5", "新建请求类型成功", "新|0|1"},
    SaveCase{"NegativeOrder", "", "0", "新", "-1", "", ""},
    SaveCase{"OrderNoNumber", "", "0", "新", "abc", "", ""},
    SaveCase{"EmptyOrder", "", "0", "新", "", "", ""},
    SaveCase{"EmptyName", "", "0", "", "1", "", ""},
    SaveCase{"FifteenCharacters", "", "0", "一二三四五六七八九十一二三四五", "1", "新建请求类型成功",
             "一二三四五六七八九十一二三四五|0|1"},
    SaveCase{"SixteenCharacters", "", "0", "一二三四五六七八九十一二三四五六", "1", "", ""}),
    [](const auto& info) { return info.param.name; });

// A key that is no number ends in an empty page, unlike a bad parent or order, which brings the
// error report. It must not pass for an empty key either, since that would add a type.
TEST_F(RequestTypes, SaveWithAKeyThatIsNoNumberEndsEmpty) {
  const Reply r = post("/HelpDesk/ReqTypeDo.asp", save("1 OR 1=1", "0", "新", "1"));
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.location.has_value());
  EXPECT_EQ(count("ZQ_ReqType"), 0);
}

TEST_F(RequestTypes, TheBoxAddressOpensTheTree) {
  type("某类");
  // kList spells the page with a small "l" where the other tests write ReqTypeList.asp; both must
  // lead to the tree.
  EXPECT_THAT(get("/" + std::string(kList)).body, HasSubstr("请求类型管理"));
}

TEST_F(RequestTypes, NamesTravelUnchangedFromTheTreeToTheDelete) {
  // Each name holds a character with a meaning in markup, SQL or an address: "&" would split the
  // query and "#" would end it.
  for (const std::string name : {"a&b", "x\"y", "<b>", "类型'1", "a#b"}) {
    SCOPED_TRACE(name);
    const long long t = type(name);
    // A key is also the start of longer keys, but each pass deletes its type before the next one
    // is stored, so there is one delete link at a time.
    const std::string link = linkTo(get("/HelpDesk/ReqTypeList.asp").body, "DelReqType.asp?ReqTypeID=" + std::to_string(t));
    ASSERT_FALSE(link.empty());
    // Passes on what stands behind the question mark, still encoded, so the server has to decode
    // what the tree has encoded.
    const Reply prompt = getRaw("/HelpDesk/DelReqType.asp", link.substr(link.find('?') + 1));
    EXPECT_THAT(prompt.body, HasSubstr("您确信要删除请求类型：" + html::text(name) + "吗？"));
    EXPECT_THAT(prompt.body, HasSubstr("name=\"ReqTypeName\" value=\"" + html::attr(name) + "\""));
    EXPECT_THAT(prompt.body, HasSubstr("Lumora移动办公系统提示"));
    EXPECT_THAT(prompt.body, HasSubstr("<li>该请求类型的所有的客户请求的处理过程。</li>"));
    const Reply wait = post("/HelpDesk/DelReqTypeWait.asp", {{"ReqTypeID", std::to_string(t)}, {"ReqTypeName", name}});
    // The wait page hands on the key alone; the name has done its work in the prompt.
    const std::string refresh = "content=\"0;url=ReqTypeDel.asp?ReqTypeID=" + std::to_string(t) + "\"";
    EXPECT_THAT(wait.body, HasSubstr(refresh));
    const Reply deleted = get("/HelpDesk/ReqTypeDel.asp", {{"ReqTypeID", std::to_string(t)}});
    EXPECT_EQ(deleted.location, box("../MessageBoxURL.asp", "请求类型删除成功！", kList));
    EXPECT_EQ(count("ZQ_ReqType", "ReqTypeID = ?", {t}), 0);
  }
}

}  // namespace
}  // namespace lumora
