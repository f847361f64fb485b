// The department and people tree, the people option list and the document
// folder trees: golden markup for a small tree of each, rights, loops and
// stored names that carry markup or quotes.
#include <gmock/gmock.h>

#include <filesystem>

#include "runtime/output/trees.h"
#include "tests/support/lookup_fixture.h"
#include "lumora/source_dir.h"

namespace lumora::testing_lookups {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One step of indent in the department tree and in the browsing folder tree. A line at level n
// starts with n + 1 of these: people directly in the starting department at level 0 get one image,
// and s1, one department further down, gets two.
const std::string kBlank = "<img src='images/blank.gif'>";

// Head office (1) holds clerk1 (online), clerk2 (offline, no address) and
// clerk3 (departed); below it Sales (2) with s1 and an empty department (3).
class PeopleTrees : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES"
         " (1, '总部', 0), (2, '销售部', 1), (3, '空部门', 1)");
    // The third argument is the account state and the fifth the department key. State 3 keeps
    // clerk3 out of the golden texts below. The space in clerk1's name lets the link show that a
    // space is sent as a plus sign, between %E5%BC%A0 and %E4%B8%89.
    addUser("clerk1", "pw", "1", "", 1, "张 三");
    addUser("clerk2", "pw", "1", "", 1, "clerk2");
    addUser("clerk3", "pw", "3", "", 1, "clerk3");
    addUser("s1", "pw", "1", "", 2, "s1");
    exec("UPDATE ZQ_UserInfor SET IPAddress = '10.0.0.5' WHERE UserName = 'clerk1'");
    // A NULL address has to come out as an empty text after the address label in the tree and as
    // NONE in the option list.
    exec("UPDATE ZQ_UserInfor SET IPAddress = NULL WHERE UserName = 'clerk2'");
    exec("INSERT INTO ZQ_PersonOnLine (UserName) VALUES ('clerk1')");
  }
};

TEST_F(PeopleTrees, UsersFirstThenOneShownBlockPerDepartment) {
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::tabshowdepartmentchildandusername(ctx, 1, 0);
  });
  const std::string dot = "<img align=middle src='images/tree_Dot.gif'>&nbsp;";
  // The body is compared whole, so order and spacing count. The starting department gets no
  // heading of its own; its two staff users come first, then departments 2 and 3 in key order. The
  // empty department still writes its heading and an empty block, and clerk3 appears nowhere.
  EXPECT_EQ(r.body,
            "<nobr>" + kBlank + dot +
                "<A class=Topic id='Topclerk1'   style='cursor: hand'  "
                "onclick=Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=%E5%BC%A0+%E4%B8%89&UserName=clerk1')"
                " title='账号：clerk1 IP地址：10.0.0.5' ><font color=blue>张 三</font></a></nobr><BR>"
                "<nobr>" + kBlank + dot +
                "<A class=Topic id='Topclerk2'   style='cursor: hand'  "
                "onclick=Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=clerk2&UserName=clerk2')"
                " title='账号：clerk2 IP地址：'><font color=gray>clerk2</a></nobr><BR>"
                "<nobr>" + kBlank +
                "<img align=middle src='images/tree_OFolder.gif' id=Out2i style='CURSOR: hand' class=Outline>&nbsp;"
                "<A class=Outline id=Out2t>销售部</a></nobr><br><div id=Out2s style='DISPLAY: '>"
                "<nobr>" + kBlank + kBlank + dot +
                "<A class=Topic id='Tops1'   style='cursor: hand'  "
                "onclick=Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=s1&UserName=s1')"
                " title='账号：s1 IP地址：'><font color=gray>s1</a></nobr><BR>"
                "</div>"
                "<nobr>" + kBlank +
                "<img align=middle src='images/tree_OFolder.gif' id=Out3i style='CURSOR: hand' class=Outline>&nbsp;"
                "<A class=Outline id=Out3t>空部门</a></nobr><br><div id=Out3s style='DISPLAY: '></div>");
}

TEST_F(PeopleTrees, DepartmentWithoutSubDepartmentsWritesItsUsersOnly) {
  const auto r = run([](runtime::PageContext& ctx) {
    // Starting at level 1 shifts the indent by one image, so s1 has two although the walk begins
    // in his own department. Sales has nothing below it, hence no block at all.
    runtime::tabshowdepartmentchildandusername(ctx, 2, 1);
  });
  EXPECT_THAT(r.body, ::testing::StartsWith("<nobr>" + kBlank + kBlank + "<img align=middle"));
  EXPECT_THAT(r.body, Not(HasSubstr("<div")));
}

// A large organisation: the tree is read in two statements whatever its
// size (no query per department or per person), and presence is matched as
// accounts are, in any letter case.
TEST_F(PeopleTrees, WholeTreeIsReadOnceWithEveryonesPresence) {
  // Departments 10 to 39 hang below Sales, and 40 to 69 each hang below the one numbered 30 less,
  // so 44 is under 14 and 69 under 39. Each has one user, which would make a query per department
  // or per person show up as dozens of statements.
  for (int k = 10; k < 70; ++k) {
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (?, ?, ?)",
         {k, "d" + std::to_string(k), k < 40 ? 2 : k - 30});
    addUser("p" + std::to_string(k), "pw", "1", "", k, "p" + std::to_string(k));
  }
  // The capital P44 has to match the account p44, while p45 gets no row and serves as the offline
  // counterpart.
  exec("INSERT INTO ZQ_PersonOnLine (UserName) VALUES ('P44'), ('s1')");
  long long statements = 0;
  const auto r = run([&](runtime::PageContext& ctx) {
    // The counter is read just before and just after the call, so the inserts of the set-up and
    // whatever the page ran earlier stay out of the difference.
    const long long before = ctx.db().statements();
    runtime::tabshowdepartmentchildandusername(ctx, 1, 0);
    statements = ctx.db().statements() - before;
  });
  EXPECT_EQ(statements, 2);
  // An online user is recognised by the blank before the closing bracket and the blue font, an
  // offline one by the gray font right after the quote. The address is empty for these users, so
  // the label is followed directly by the quote.
  EXPECT_THAT(r.body, HasSubstr("IP地址：' ><font color=blue>p44</font>"));
  EXPECT_THAT(r.body, HasSubstr("IP地址：' ><font color=blue>s1</font>"));
  EXPECT_THAT(r.body, HasSubstr("IP地址：'><font color=gray>p45</a>"));
  // 44 hangs below 14, which hangs below Sales (2).
  EXPECT_THAT(r.body, HasSubstr("id=Out14t>d14</a></nobr><br><div id=Out14s style='DISPLAY: '><nobr>" +
                                kBlank + kBlank + kBlank + "<img align=middle src='images/tree_Dot.gif'>"
                                "&nbsp;<A class=Topic id='Topp14'"));
  EXPECT_THAT(r.body, Not(HasSubstr("Error")));
}

TEST_F(PeopleTrees, OptionListHoldsEveryStaffUserAddressOrNone) {
  const auto r = run([](runtime::PageContext& ctx) { runtime::listuser(ctx, 1, 0); });
  const std::string bar = "|&nbsp;&nbsp;";
  // People carry a star and their address as the value, or NONE without one; departments have no
  // star and always NONE here. The two kinds also differ in the case of VALUE and in the blank
  // after the closing tag, which the exact comparison keeps. Here too the level adds one bar: s1
  // sits below Sales and has two.
  EXPECT_EQ(r.body, "<OPTION VALUE='10.0.0.5'>" + bar + "*张 三</OPTION> "
                    "<OPTION VALUE='NONE'>" + bar + "*clerk2</OPTION> "
                    "<OPTION value='NONE'>" + bar + "销售部</OPTION>"
                    "<OPTION VALUE='NONE'>" + bar + bar + "*s1</OPTION> "
                    "<OPTION value='NONE'>" + bar + "空部门</OPTION>");
}

// Departed (clerk3) and applicant accounts offer no call address.
TEST_F(PeopleTrees, OptionListLeavesOutAccountsThatAreNotStaff) {
  struct Case { std::string state; bool listed; };
  // States 1 and 2 count as staff, 0 and 3 do not. The same row is updated for each case, so
  // nothing but the state changes between the runs.
  const Case cases[] = {{"1", true}, {"2", true}, {"0", false}, {"3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("state '" + c.state + "'");
    exec("UPDATE ZQ_UserInfor SET AccountState = ? WHERE UserName = 's1'", {c.state});
    const auto r = run([](runtime::PageContext& ctx) { runtime::listuser(ctx, 2, 0); });
    // s1 is the only account in department 2, so leaving him out must give an empty body and not
    // an option without a name.
    EXPECT_EQ(r.body, c.listed ? "<OPTION VALUE='NONE'>|&nbsp;&nbsp;*s1</OPTION> " : "");
  }
}

TEST_F(PeopleTrees, StoredNamesCannotBreakOutOfTheirPlace) {
  addUser("x1", "pw", "1", "", 3, "O'Neil <b>");
  // Doubled quotes inside the SQL literal stand for one quote each, so the stored address is '
  // onmouseover=' and would end a title or value attribute in single quotes if it were written as
  // it is.
  exec("UPDATE ZQ_UserInfor SET IPAddress = ''' onmouseover=''' WHERE UserName = 'x1'");
  exec("UPDATE ZQ_Department SET DepartName = '<script>x</script>' WHERE DepartMentID = 3");
  // Both walks write into one body, so the two negative checks at the end cover the tree and the
  // option list together.
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::tabshowdepartmentchildandusername(ctx, 1, 0);
    runtime::listuser(ctx, 1, 0);
  });
  // The same name is encoded by place. In the link it is percent-encoded, with %27 for the quote
  // that would end the script string. In the text between tags only the angle brackets are
  // replaced and the quote stays. In attributes the quote becomes &#39;.
  EXPECT_THAT(r.body, HasSubstr("ShortMsg.asp?TrueName=O%27Neil+%3Cb%3E&UserName=x1')"));
  EXPECT_THAT(r.body, HasSubstr("IP地址：&#39; onmouseover=&#39;'><font color=gray>O'Neil &lt;b&gt;</a>"));
  EXPECT_THAT(r.body, HasSubstr("<OPTION VALUE='&#39; onmouseover=&#39;'>"));
  EXPECT_THAT(r.body, HasSubstr("id=Out3t>&lt;script&gt;x&lt;/script&gt;</a>"));
  EXPECT_THAT(r.body, Not(HasSubstr("<script>")));
  EXPECT_THAT(r.body, Not(HasSubstr("<b>")));
}

TEST_F(PeopleTrees, LoopInDepartmentsStopsBothWalks) {
  exec("UPDATE ZQ_Department SET ParentID = 3 WHERE DepartMentID = 1");  // 1 → 3 → 1
  const auto tree = run([](runtime::PageContext& ctx) {
    runtime::tabshowdepartmentchildandusername(ctx, 1, 0);
  });
  // The walk goes from 1 to 3 and would meet 1 again as a child of 3. The tree leaves the repeated
  // department out without a heading, an error text or a log line.
  EXPECT_THAT(tree.body, Not(HasSubstr("id=Out1i")));
  EXPECT_TRUE(tree.logLines.empty());
  // The option list reports the loop where it meets it and its caller goes on.
  const auto options = run([](runtime::PageContext& ctx) {
    runtime::listuser(ctx, 1, 0);
    ctx.response.write("[next]");
  });
  // The department reached before the loop closes is already written and stays in the body. Unlike
  // the tree, the list then adds an error text and one log line, and [next] proves that the page
  // went on after the call.
  EXPECT_THAT(options.body, HasSubstr("<OPTION value='NONE'>|&nbsp;&nbsp;空部门</OPTION>"));
  EXPECT_THAT(options.body, HasSubstr("Out of stack space"));
  EXPECT_THAT(options.body, HasSubstr(".listuser[next]"));
  EXPECT_EQ(options.logLines.size(), 1u);
}

// Folder 1 (written by the page) holds documents 7 and 8 and the folders 2
// and 3; folder 2 holds document 9 and folder 4; folder 5 and the folder 6
// below it are closed to the user.
class DocTrees : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    // The creation dates rise with the keys, so a newest-first list of folders must show 3 before
    // 2, the reverse of key order. Documents 7 and 8 are dated the same way.
    exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, CreateDate) VALUES"
         " (1, '根', 0, '2025-01-01'), (2, '制度', 1, '2025-01-02'), (3, '表格', 1, '2025-01-03'),"
         " (4, '子', 2, '2025-01-04'), (5, '密', 1, '2025-01-05'), (6, '密下', 5, '2025-01-06')");
    exec("INSERT INTO OA_Document (OAID, CatNumber, DocSubject, UpdateDate) VALUES"
         " (7, 1, '旧', '2025-01-01'), (8, 1, '新', '2025-02-01'), (9, 2, '说明', '2025-01-01'),"
         " (10, 3, '草稿', '2025-01-01'), (11, 6, '机密', '2025-01-01')");
  }
  // The right for folder 3 is of the P kind, which lists the folder but not its document 10.
  // Folder 6 has an S right, yet nothing is given for its parent 5, so the walk never gets down to
  // 6 or its document 11.
  void signInReader() { signIn("reader", {"CHKDOS1", "CHKDOS2", "CHKDOP3", "CHKDOS4", "CHKDOS6"}); }

  // The title goes in unencoded, both as attribute and as text, so this helper fits only names
  // without markup or quotes.
  static std::string document(const std::string& indent, const std::string& id, const std::string& title) {
    return "<nobr>" + indent + "<img align=middle src='images/tree_Dot.gif'>&nbsp;<A class=Topic id='Top" +
           id + "'  title='" + title + "'   style='cursor: hand'    onclick=Javascript:OpenDocDetail('OA_DocDisplay.asp?OAID=" +
           id + "')>" + title + "</a></nobr><BR>";
  }
  // The block is left open on purpose: the caller appends the folder's contents and then the
  // closing div, which lets the golden text nest as the tree does.
  static std::string folder(const std::string& indent, const std::string& k, const std::string& name) {
    return "<nobr>" + indent + "<img align=middle src='images/tree_OFolder.gif' id=Out" + k +
           "i style='CURSOR: hand' class=Outline>&nbsp;<A class=Outline href='OA_DocumentList.asp?CatNumber=" + k +
           "' id=Out" + k + "t target='detail'  title='" + name + "' >" + name + "</a></nobr><br><div id=Out" + k +
           "s style='DISPLAY: '>";
  }
  // The picker's heading has no link to a document list. Its radio button hands the key and the
  // name to ClickS, so the name stands in a script string as well as in the title and the text.
  static std::string pick(const std::string& indent, const std::string& k, const std::string& name) {
    return "<nobr>" + indent + "<img align=middle src='images/tree_OFolder.gif' id=Out" + k +
           "i style='CURSOR: hand' class=Outline>&nbsp;<A class=Outline  id=Out" + k + "t  title='" + name +
           "' >" + name + "</a><INPUT type=radio id=tree name=tree  onclick=\" javascript:ClickS(" + k + ",'" +
           name + "')\"   value=" + k + "></nobr><br><div id=Out" + k + "s style='DISPLAY: '>";
  }
};

TEST_F(DocTrees, BrowsingTreeNewestFirstOnlyPermittedFolders) {
  signInReader();
  const auto r = run([](runtime::PageContext& ctx) { runtime::tabshowdocumentstructure(ctx, 1, 0); });
  const std::string in1 = kBlank, in2 = kBlank + kBlank;
  // Folder 1 has no heading, since the walk writes only what lies below its start. Document 9
  // precedes folder 4 within folder 2, and the two closing divs end 4 and then 2.
  EXPECT_EQ(r.body, document(in1, "8", "新") + document(in1, "7", "旧") +
                        folder(in1, "3", "表格") + "</div>" +  // publish right only: no documents
                        folder(in1, "2", "制度") + document(in2, "9", "说明") + folder(in2, "4", "子") +
                        "</div></div>");
}

TEST_F(DocTrees, PickerListsTheSameFoldersWithRadioButtons) {
  signInReader();
  const auto r = run([](runtime::PageContext& ctx) { runtime::showdoctree(ctx, 1, 0); });
  // The picker indents with three hard spaces per level instead of the blank image, and it writes
  // no documents.
  const std::string sp = "&nbsp;&nbsp;&nbsp;";
  EXPECT_EQ(r.body, pick(sp, "3", "表格") + "</div>" + pick(sp, "2", "制度") + pick(sp + sp, "4", "子") +
                        "</div></div>");
}

TEST_F(DocTrees, SaSeesEveryFolderAndDocument) {
  // No rights are passed, so what appears comes from the account name alone: folder 6 below the
  // closed folder 5, its document 11, and document 10, which the reader above does not get.
  signIn("sa");
  const auto r = run([](runtime::PageContext& ctx) { runtime::tabshowdocumentstructure(ctx, 1, 0); });
  EXPECT_THAT(r.body, HasSubstr("id=Out6t"));
  EXPECT_THAT(r.body, HasSubstr("id='Top11'"));
  EXPECT_THAT(r.body, HasSubstr("id='Top10'"));
}

TEST_F(DocTrees, StoredNamesEncodedForTextAttributeAndScript) {
  exec("UPDATE ZQ_Catalog SET CatName = ? WHERE ZQID = 2", {"a'b\"<x>&"});
  exec("UPDATE OA_Document SET DocSubject = ? WHERE OAID = 8", {"' onclick='alert(1)"});
  signInReader();
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::showdoctree(ctx, 1, 0);
    runtime::tabshowdocumentstructure(ctx, 1, 0);
  });
  EXPECT_THAT(r.body, HasSubstr("title='a&#39;b&quot;&lt;x&gt;&amp;' >a'b&quot;&lt;x&gt;&amp;</a>"));
  // The name passes two encodings here, first for the script string and then for the attribute
  // around it. The quote becomes \' and then \&#39;, while <, > and & become \x3C, \x3E and \x26.
  // The browser undoes the entities before the script runs, so the backslash must still be there
  // to keep the quote inside the string.
  EXPECT_THAT(r.body, HasSubstr("ClickS(2,'a\\&#39;b\\&quot;\\x3Cx\\x3E\\x26')\""));
  EXPECT_THAT(r.body, HasSubstr("title='&#39; onclick=&#39;alert(1)'"));
  EXPECT_THAT(r.body, Not(HasSubstr("<x>")));
}

TEST_F(DocTrees, LoopInFoldersStopsTheWalk) {
  exec("UPDATE ZQ_Catalog SET ParentID = 4 WHERE ZQID = 2");  // 2 → 4 → 2
  // With sa, missing rights cannot be what ends the walk.
  signIn("sa");
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::tabshowdocumentstructure(ctx, 2, 0);
    ctx.response.write("|");
    runtime::showdoctree(ctx, 2, 0);
  });
  EXPECT_EQ(r.body.find("id=Out2i"), std::string::npos);
  // Shows that both checks are about a walk that really began: folder 4 is written, and only the
  // return to 2 is left out.
  EXPECT_THAT(r.body, HasSubstr("id=Out4i"));
  EXPECT_TRUE(r.logLines.empty());
}

TEST(TreeView, IncludeNamesTheClientFilesOfTheWebPart) {
  const std::filesystem::path web = std::filesystem::path(LUMORA_SOURCE_DIR) / "web";
  // The names must agree with those in the markup compared in the next test, which would still
  // pass if the files were renamed or removed.
  EXPECT_TRUE(std::filesystem::exists(web / "treeview.js"));
  EXPECT_TRUE(std::filesystem::exists(web / "tree.css"));
}

TEST_F(DocTrees, TreeViewIncludeWritesTheStylesAndScript) {
  const auto r = run([](runtime::PageContext& ctx) { runtime::PQtreeviewjsI_init(ctx); });
  EXPECT_EQ(r.body,
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"/tree.css\">\r\n"
            "<script type=\"text/javascript\" src=\"/treeview.js\"></script>\r\n");
}

}  // namespace
}  // namespace lumora::testing_lookups
