// The addresses of the box pages: each kind, each folder depth, texts and
// return addresses that need encoding, and what the box reads back.
#include <gmock/gmock.h>

#include "runtime/frame/boxes.h"

namespace lumora {
namespace {

using runtime::BoxPage;

struct BoxCase {
  const char* name;
  BoxPage page;
  int depth;
  std::string text;
  std::string back;
  std::string address;
};

const BoxCase kCases[] = {
    {"url_root", BoxPage::url, 0, "删除成功！", "list.asp",
     "MessageBoxURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F%EF%BC%81&url=list.asp"},
    {"url_one_down_keeps_slashes", BoxPage::url, 1, "ok", "book/BOOK_list.asp",
     "../MessageBoxURL.asp?msg=ok&url=book/BOOK_list.asp"},
    {"url_two_down", BoxPage::url, 2, "ok", "a/b/c.asp", "../../MessageBoxURL.asp?msg=ok&url=a/b/c.asp"},
    {"url_own_query_stays_whole", BoxPage::url, 0, "ok", "Usr_searchcust.asp?CurrentUsrID=Assets&TableType=S",
     "MessageBoxURL.asp?msg=ok&url=Usr_searchcust.asp?CurrentUsrID=Assets%26TableType=S"},
    {"url_blank_plus_hash_percent_in_address", BoxPage::url, 0, "ok", "a b.asp?x=1+2%#top",
     "MessageBoxURL.asp?msg=ok&url=a%20b.asp?x=1%2B2%25%23top"},
    {"url_chinese_address", BoxPage::url, 1, "ok", "file/张三.asp", "../MessageBoxURL.asp?msg=ok&url=file/%E5%BC%A0%E4%B8%89.asp"},
    {"url_empty_address", BoxPage::url, 0, "ok", "", "MessageBoxURL.asp?msg=ok&url="},
    {"text_markup_blanks_and_ampersand", BoxPage::url, 0, "a b&c<br><font color=red>x</font>", "l.asp",
     "MessageBoxURL.asp?msg=a+b%26c%3Cbr%3E%3Cfont+color%3Dred%3Ex%3C%2Ffont%3E&url=l.asp"},
    {"parent_url", BoxPage::parentUrl, 1, "ok", "HelpDesk/QA_AcceptList.asp",
     "../MessageBoxPURL.asp?msg=ok&url=HelpDesk/QA_AcceptList.asp"},
    {"close_has_no_url", BoxPage::close, 1, "会议通知回复成功", "ignored.asp",
     "../MessageBoxClose.asp?msg=%E4%BC%9A%E8%AE%AE%E9%80%9A%E7%9F%A5%E5%9B%9E%E5%A4%8D%E6%88%90%E5%8A%9F"},
    {"back", BoxPage::back, 0, "请选择办理人员！",
     "", "MessageBoxReturn.asp?msg=%E8%AF%B7%E9%80%89%E6%8B%A9%E5%8A%9E%E7%90%86%E4%BA%BA%E5%91%98%EF%BC%81"},
    {"back_two_down", BoxPage::back, 2, "x=1&y", "", "../../MessageBoxReturn.asp?msg=x%3D1%26y"},
    {"none", BoxPage::none, 1, "对不起", "", "../MessageboxNone.asp?msg=%E5%AF%B9%E4%B8%8D%E8%B5%B7"},
    {"session_url", BoxPage::sessionUrl, 1, "删除成功！", "",
     "../MsgSessionURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F%EF%BC%81"},
    {"session_script", BoxPage::sessionScript, 0, "ok", "", "MsgURL.asp?msg=ok"},
};

class BoxAddress : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxAddress, IsWrittenAndReadBack) {
  const BoxCase& c = GetParam();
  const std::string address = runtime::boxAddress(c.page, c.depth, c.text, c.back);
  EXPECT_EQ(address, c.address);
  // The box reads back exactly the text and the return address it was given.
  const Params query = parseQuery(address.substr(address.find('?') + 1));
  EXPECT_EQ(query["msg"].toText(), c.text);
  if (c.page == BoxPage::url || c.page == BoxPage::parentUrl) {
    EXPECT_EQ(query["url"].toText(), c.back);
  } else {
    EXPECT_FALSE(query.has("url"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxAddress, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The helpers redirect to that address and end the page.
TEST(BoxRedirect, EndsThePageAtTheBox) {
  runtime::Environment env;
  Request request;
  Response response;
  Session session{"S1"};
  Server server{"/tmp", "/"};
  runtime::PageContext ctx{env, request, response, session, env.application, server, "QuellinSystemOne", "PQx"};
  EXPECT_THROW(runtime::messageBoxURL(ctx, 1, "ok", "a.asp?b=1&c=2"), EndPage);
  EXPECT_EQ(response.redirectTarget().value_or(""), "../MessageBoxURL.asp?msg=ok&url=a.asp?b=1%26c=2");
  EXPECT_THROW(runtime::messageBoxNone(ctx, 0, "无"), EndPage);
  EXPECT_EQ(response.redirectTarget().value_or(""), "MessageboxNone.asp?msg=%E6%97%A0");
}

}  // namespace
}  // namespace lumora
