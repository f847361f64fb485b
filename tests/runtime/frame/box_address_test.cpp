// The addresses of the box pages: each kind, each folder depth, the pages'
// own spellings, texts and return addresses that need encoding, and what
// the box reads back.
#include <gmock/gmock.h>

#include "runtime/frame/boxes.h"

namespace lumora {
namespace {

using runtime::BoxPage;
using runtime::BoxSpelling;

// One row holds both directions: the arguments for boxAddress with the address they must give, and
// what the box must read out of that address. Some rows pass a return address that the page kind
// drops, as close_has_no_url does.
struct BoxCase {
  const char* name;
  BoxPage page;
  // The number of folders the calling page lies below the root; each one puts a "../" before the
  // box page.
  int depth;
  std::string text;
  std::string back;
  BoxSpelling spelling;
  std::string address;
  // The return address as the box reads it back; differs from `back` only
  // where an address pasted as written carries its own "&".
  std::string readBack;
};

// With this spelling the return address is encoded as a single value, while the default {} pastes
// it as written. It has to stand above kCases, which uses it.
const BoxSpelling kWhole = runtime::kWholeReturn;

// The message is encoded in every row: a blank becomes +, and other characters that need it become
// the percent codes of their UTF-8 bytes, so "a b&c" is written a+b%26c. The return address is
// encoded only with wholeReturn, where "?", "=", "&" and also "/" are replaced, so
// "CatNumber=12&x=1" travels as CatNumber%3D12%26x%3D1 and comes back complete. The spelling
// changes the page name or a field name and leaves the rest of the address alone.
const BoxCase kCases[] = {
    {"url_root", BoxPage::url, 0, "删除成功！", "list.asp", {},
     "MessageBoxURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F%EF%BC%81&url=list.asp", "list.asp"},
    {"url_one_down_as_written", BoxPage::url, 1, "ok", "book/BOOK_list.asp", {},
     "../MessageBoxURL.asp?msg=ok&url=book/BOOK_list.asp", "book/BOOK_list.asp"},
    {"url_two_down", BoxPage::url, 2, "ok", "a/b/c.asp", {}, "../../MessageBoxURL.asp?msg=ok&url=a/b/c.asp",
     "a/b/c.asp"},
    {"url_as_written_one_field_query", BoxPage::url, 1, "ok", "Workplan/OA_ProjectList.asp?CatNumber=12", {},
     "../MessageBoxURL.asp?msg=ok&url=Workplan/OA_ProjectList.asp?CatNumber=12",
     "Workplan/OA_ProjectList.asp?CatNumber=12"},
    // The fault of a return address pasted as written: its second field
    // becomes a field of the box address.
    {"url_as_written_cut_at_ampersand", BoxPage::url, 0, "ok", "Usr_searchcust.asp?CurrentUsrID=Assets&TableType=S",
     {}, "MessageBoxURL.asp?msg=ok&url=Usr_searchcust.asp?CurrentUsrID=Assets&TableType=S",
     "Usr_searchcust.asp?CurrentUsrID=Assets"},
    {"url_whole_keeps_own_query", BoxPage::url, 0, "ok", "OA_DocumentList.asp?CatNumber=12&x=1", kWhole,
     "MessageBoxURL.asp?msg=ok&url=OA_DocumentList.asp%3FCatNumber%3D12%26x%3D1",
     "OA_DocumentList.asp?CatNumber=12&x=1"},
    {"url_whole_slashes_blank_plus_hash", BoxPage::url, 1, "ok", "HelpDesk/a b.asp?x=1+2%#top", kWhole,
     "../MessageBoxURL.asp?msg=ok&url=HelpDesk%2Fa+b.asp%3Fx%3D1%2B2%25%23top", "HelpDesk/a b.asp?x=1+2%#top"},
    {"url_whole_up_from_folder", BoxPage::url, 0, "登录成功！", "../first.htm", kWhole,
     "MessageBoxURL.asp?msg=%E7%99%BB%E5%BD%95%E6%88%90%E5%8A%9F%EF%BC%81&url=..%2Ffirst.htm", "../first.htm"},
    {"url_empty_address", BoxPage::url, 0, "ok", "", {}, "MessageBoxURL.asp?msg=ok&url=", ""},
    {"text_markup_blanks_and_ampersand", BoxPage::url, 0, "a b&c<br><font color=red>x</font>", "l.asp", {},
     "MessageBoxURL.asp?msg=a+b%26c%3Cbr%3E%3Cfont+color%3Dred%3Ex%3C%2Ffont%3E&url=l.asp", "l.asp"},
    // The pages' own spellings of the box page and of the field names.
    {"url_spelt_MessageboxUrl", BoxPage::url, 0, "ok", "PeopleList.asp", {.page = "MessageboxUrl.asp"},
     "MessageboxUrl.asp?msg=ok&url=PeopleList.asp", "PeopleList.asp"},
    {"url_spelt_MessageboxURL", BoxPage::url, 0, "ok", "calendar.asp", {.page = "MessageboxURL.asp"},
     "MessageboxURL.asp?msg=ok&url=calendar.asp", "calendar.asp"},
    {"url_spelt_MessageBoxURl_whole", BoxPage::url, 1, "ok", "HelpDesk/QA_FileModel.asp?ModelID=3&Name=x",
     {.page = "MessageBoxURl.asp", .wholeReturn = true},
     "../MessageBoxURl.asp?msg=ok&url=HelpDesk%2FQA_FileModel.asp%3FModelID%3D3%26Name%3Dx",
     "HelpDesk/QA_FileModel.asp?ModelID=3&Name=x"},
    {"url_spelt_lower_case", BoxPage::url, 1, "ok", "customerhome/systemfile/login.asp",
     {.page = "messageboxurl.asp"}, "../messageboxurl.asp?msg=ok&url=customerhome/systemfile/login.asp",
     "customerhome/systemfile/login.asp"},
    {"url_field_URL", BoxPage::url, 0, "ok", "myinfor.asp", {.urlName = "URL"},
     "MessageBoxURL.asp?msg=ok&URL=myinfor.asp", "myinfor.asp"},
    {"parent_url", BoxPage::parentUrl, 1, "ok", "HelpDesk/QA_AcceptList.asp", {},
     "../MessageBoxPURL.asp?msg=ok&url=HelpDesk/QA_AcceptList.asp", "HelpDesk/QA_AcceptList.asp"},
    {"close_has_no_url", BoxPage::close, 1, "会议通知回复成功", "ignored.asp", {},
     "../MessageBoxClose.asp?msg=%E4%BC%9A%E8%AE%AE%E9%80%9A%E7%9F%A5%E5%9B%9E%E5%A4%8D%E6%88%90%E5%8A%9F", ""},
    {"back", BoxPage::back, 0, "请选择办理人员！", "", {},
     "MessageBoxReturn.asp?msg=%E8%AF%B7%E9%80%89%E6%8B%A9%E5%8A%9E%E7%90%86%E4%BA%BA%E5%91%98%EF%BC%81", ""},
    {"back_two_down", BoxPage::back, 2, "x=1&y", "", {}, "../../MessageBoxReturn.asp?msg=x%3D1%26y", ""},
    {"back_spelt_lower_case", BoxPage::back, 0, "ok", "", {.page = "messageboxreturn.asp"},
     "messageboxreturn.asp?msg=ok", ""},
    {"back_spelt_Messageboxreturn", BoxPage::back, 0, "ok", "", {.page = "Messageboxreturn.asp"},
     "Messageboxreturn.asp?msg=ok", ""},
    {"none", BoxPage::none, 1, "对不起", "", {}, "../MessageboxNone.asp?msg=%E5%AF%B9%E4%B8%8D%E8%B5%B7", ""},
    {"none_spelt_MessageBoxNone", BoxPage::none, 0, "ok", "", {.page = "MessageBoxNone.asp"},
     "MessageBoxNone.asp?msg=ok", ""},
    {"none_field_Msg", BoxPage::none, 1, "对不起", "", {.msgName = "Msg"},
     "../MessageboxNone.asp?Msg=%E5%AF%B9%E4%B8%8D%E8%B5%B7", ""},
    {"session_url", BoxPage::sessionUrl, 1, "删除成功！", "", {},
     "../MsgSessionURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F%EF%BC%81", ""},
    {"session_script", BoxPage::sessionScript, 0, "ok", "", {}, "MsgURL.asp?msg=ok", ""},
};

class BoxAddress : public ::testing::TestWithParam<BoxCase> {};

// The address is compared letter by letter and then parsed again, so a row fails if the written
// form changes or if the box would read something else from it. The query starts after the first
// "?", so a second one inside a pasted return address stays part of the url value.
TEST_P(BoxAddress, IsWrittenAndReadBack) {
  const BoxCase& c = GetParam();
  const std::string address = runtime::boxAddress(c.page, c.depth, c.text, c.back, c.spelling);
  EXPECT_EQ(address, c.address);
  // What the box reads back (its names in any case): the text and the
  // return address.
  const Params query = parseQuery(address.substr(address.find('?') + 1));
  // The lookup ignores case, so rows that spell the fields Msg or URL go through the same two
  // checks as the others.
  EXPECT_EQ(query["msg"].toText(), c.text);
  // For kinds that carry no return address the expected text is empty, which is also what an
  // absent field reads as.
  EXPECT_EQ(query["url"].toText(), c.readBack);
  // Empty text alone cannot tell a missing field from a blank one, so the kinds that must not
  // carry a url are asked for the field itself.
  if (c.page != BoxPage::url && c.page != BoxPage::parentUrl) EXPECT_FALSE(query.has("url"));
}

// The row names become part of the test names, so they have to be unique and may use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BoxAddress, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The helpers redirect to that address and end the page.
TEST(BoxRedirect, EndsThePageAtTheBox) {
  // The context is put together by hand from local objects, without a page registry or a request
  // cycle. They are declared ahead of it because it is built from them.
  runtime::Environment env;
  Request request;
  Response response;
  Session session{"S1"};
  Server server{"/tmp", "/"};
  runtime::PageContext ctx{env, request, response, session, env.application, server, "QuellinSystemOne", "PQx"};
  // The helper ends the page by throwing EndPage, so code after such a call in a page does not
  // run. The redirect is already set by then, which is why the response can be examined once the
  // exception is caught.
  EXPECT_THROW(runtime::messageBoxURL(ctx, 1, "ok", "a.asp?b=1&c=2", runtime::kWholeReturn), EndPage);
  // Depth 1 gives the "../", and kWholeReturn turns "?b=1&c=2" into %3Fb%3D1%26c%3D2. With
  // value_or, a redirect that was not set shows up as a failed comparison.
  EXPECT_EQ(response.redirectTarget().value_or(""), "../MessageBoxURL.asp?msg=ok&url=a.asp%3Fb%3D1%26c%3D2");
  // The same response is used again, so the check after this call also shows that a later redirect
  // replaces the earlier one.
  EXPECT_THROW(runtime::messageBoxNone(ctx, 0, "无"), EndPage);
  EXPECT_EQ(response.redirectTarget().value_or(""), "MessageboxNone.asp?msg=%E6%97%A0");
}

}  // namespace
}  // namespace lumora
