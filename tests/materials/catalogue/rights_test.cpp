// Every catalogue page answers only the holders of its right ("sa" holds
// all): without it the answer is empty and nothing changes, for the form
// and for the save alike.
#include "tests/materials/catalogue/catalogue_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using testkit::Fields;
using testkit::PrintTo;

// Sends each page's requests under different sign-ins and tells an opened page from a refused one
// by whether the reply has a body or a redirect. The entries of kPages pair a page with the rights
// that open it, and Rights runs its tests once for each entry. One test tries a user without
// rights and holders of the three list rights, comparing a dump of the catalogue around the
// requests of those who must be refused, then repeats them as "sa". The other signs in with each
// listed right alone.
struct Request {
  std::string address;
  Fields query, form;
};

struct PageRight {
  std::string name;
  std::vector<std::string> rights;  // any one of them opens the page
  std::vector<Request> requests;    // the form and its save
};

// The first request of an entry must work as a plain GET, because EachOfItsRightsOpensThePage
// sends it without a form. The word that triggers a save differs: the add pages and MaterialEdit
// take action=save, the class edits a save field.
const PageRight kPages[] = {
    {"Materials", {"CHKFIN14"}, {{"/material/Material.asp", {}, {}}}},
    {"MaterialAdd", {"CHKFIN14"},
     {{"/material/MaterialAdd.asp", {}, {}},
      {"/material/MaterialAdd.asp", {{"action", "save"}}, {{"reqlevel1", "01"}, {"reqlevel2", "0101"}, {"CSName", "新"}}}}},
    {"MaterialEdit", {"CHKFIN14"},
     {{"/material/MaterialEdit.asp", {{"CS_Number", "0101001"}}, {}},
      {"/material/MaterialEdit.asp", {{"action", "save"}}, {{"CS_Number", "0101001"}, {"CSName", "改"}}}}},
    {"MaterialDelete", {"CHKFIN14"}, {{"/material/MaterialDelete.asp", {{"CS_Number", "0101001"}}, {}}}},
    {"FirstClasses", {"CHKFIN12"}, {{"/material/MaterialFirstClass.asp", {}, {}}}},
    {"FirstClassAdd", {"CHKFIN12"},
     {{"/material/MaterialFirstClassAdd.asp", {{"action", "addclass"}}, {}},
      {"/material/MaterialFirstClassAdd.asp", {{"action", "save"}}, {{"CSName", "新"}}}}},
    {"FirstClassEdit", {"CHKFIN12"},
     {{"/material/MaterialFirstClassEdit.asp", {{"FirstClassID", "01"}}, {}},
      {"/material/MaterialFirstClassEdit.asp", {{"save", "MaterialFirstClass"}}, {{"FirstClassID", "01"}, {"CSName", "改"}}}}},
    {"FirstDelete", {"CHKFIN12"}, {{"/material/MaterialFirstDelete.asp", {{"FirstClassID", "02"}}, {}}}},
    {"SecondClasses", {"CHKFIN13"}, {{"/material/MaterialSecondClass.asp", {}, {}}}},
    {"SecondClassAdd", {"CHKFIN13"},
     {{"/material/MaterialSecondClassAdd.asp", {{"action", "addclass"}}, {}},
      {"/material/MaterialSecondClassAdd.asp", {{"action", "save"}}, {{"FirstClassID", "01"}, {"CSName", "新"}}}}},
    {"SecondClassEdit", {"CHKFIN13"},
     {{"/material/MaterialSecondClassEdit.asp", {{"SecondClassID", "0102"}}, {}},
      {"/material/MaterialSecondClassEdit.asp", {{"save", "infocontent"}}, {{"SecondClassID", "0102"}, {"CSName", "改"}}}}},
    {"SecondDelete", {"CHKFIN13"}, {{"/material/MaterialSecondDelete.asp", {{"SecondClassID", "0102"}}, {}}}},
    {"PickerClassStep", {"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN06", "CHKFIN09"},
     {{"/material/MaterialInOrOutS1.asp", {}, {}}}},
    {"PickerMaterials", {"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN06", "CHKFIN09"},
     {{"/material/MaterialInOrOutS2.asp", {{"reqlevel1", "01"}, {"reqlevel2", "0101"}}, {}}}},
};

class Rights : public testing::CatalogueTest, public ::testing::WithParamInterface<PageRight> {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // Gives the edit and delete requests a real target, so a refused request that went through
    // would show up in state().
    material("0101001");
  }
  // Everything the pages could change.
  std::string state() {
    // Joins code and name pairs in a fixed order, so two dumps are equal exactly when the compared
    // text is. The saves in kPages change names or add rows, and the deletes remove rows, so these
    // two columns suffice.
    std::string s;
    for (const char* sql : {"SELECT CS_Number, CSName FROM CS_Material ORDER BY CS_Number",
                            "SELECT FirstClassID, CSName FROM CS_MaterialFirstClass ORDER BY FirstClassID",
                            "SELECT SecondClassID, CSName FROM CS_MaterialSecondClass ORDER BY SecondClassID"})
      for (const db::Row& row : query(sql)) s += row[0].toText() + "=" + row[1].toText() + ";";
    return s;
  }
};

TEST_P(Rights, OnlyTheRightOpensThePage) {
  const PageRight& page = GetParam();
  // The empty entry stands for a user without rights and matches no page's list.
  const std::vector<std::string> holders{"", "CHKFIN12", "CHKFIN13", "CHKFIN14"};
  for (const std::string& right : holders) {
    SCOPED_TRACE(right.empty() ? "no right" : right);
    signIn("u" + right, right.empty() ? testkit::Rights{} : testkit::Rights{right});
    // Taken anew for each user, since a holder's requests really do write: after CHKFIN14 has run
    // MaterialDelete, the material is gone.
    const std::string before = state();
    const bool holds = std::find(page.rights.begin(), page.rights.end(), right) != page.rights.end();
    for (const Request& r : page.requests) {
      const testkit::Reply reply = r.form.empty() ? get(r.address, r.query) : post(r.address, r.form, r.query);
      if (holds) {
        // A delete answers with a redirect and not a page, so either sign counts as opened.
        EXPECT_TRUE(!reply.body.empty() || reply.location) << r.address;
      } else {
        EXPECT_EQ(reply.body, "") << r.address;
        EXPECT_FALSE(reply.location) << r.address;
      }
    }
    // Compared after all of the page's requests, so the form and the save are covered together.
    if (!holds) EXPECT_EQ(state(), before);
  }
  // Comes after the holders' turns, so a delete may find its row already gone and must still
  // answer.
  signIn("sa");
  for (const Request& r : page.requests) {
    const testkit::Reply reply = r.form.empty() ? get(r.address, r.query) : post(r.address, r.form, r.query);
    EXPECT_TRUE(!reply.body.empty() || reply.location) << r.address;
  }
}

// Needed for the picker pages above all: none of their five rights is among the holders tried in
// the other test, where only "sa" opens them.
TEST_P(Rights, EachOfItsRightsOpensThePage) {
  const PageRight& page = GetParam();
  for (const std::string& right : page.rights) {
    signIn("p" + right, {right});
    const Request& form = page.requests.front();
    const testkit::Reply reply = get(form.address, form.query);
    EXPECT_TRUE(!reply.body.empty() || reply.location) << right;
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Rights, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::materials
