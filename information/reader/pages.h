// The information reader (QuellinSystemTwo): every page once, served by a
// public class in InforForWeb/ and its staff twin (the class name with "2")
// in information/. The twins differ in their start-ups, the staff page size
// and, where a page says so, in a few texts.
#pragma once

#include "information/reader/reader.h"
#include "runtime/frame/page.h"

namespace lumora::information::reader {

// A reader page of one folder.
class ReaderPage : public runtime::Page {
 public:
  explicit ReaderPage(Folder folder) : folder_(folder) {}

 protected:
  Folder folder_;
};

// default.asp: the class tabs, the most read, the newest and the class guide.
class HomePage : public ReaderPage { public: using ReaderPage::ReaderPage; void I_init(runtime::PageContext& ctx) override; };
class PQInfdefault final : public HomePage { public: PQInfdefault() : HomePage(Folder::Public) {} };
class PQInfdefault2 final : public HomePage { public: PQInfdefault2() : HomePage(Folder::Staff) {} };

// index.asp: one class's or subclass's articles, newest first, page by page.
class ClassListPage : public ReaderPage { public: using ReaderPage::ReaderPage; void I_init(runtime::PageContext& ctx) override; };
class PQInfindex final : public ClassListPage { public: PQInfindex() : ClassListPage(Folder::Public) {} };
class PQInfindex2 final : public ClassListPage { public: PQInfindex2() : ClassListPage(Folder::Staff) {} };

// ru_query.asp: the articles whose title, content or account holds a keyword.
class ResultsPage : public ReaderPage { public: using ReaderPage::ReaderPage; void I_init(runtime::PageContext& ctx) override; };
class PQInfruquery final : public ResultsPage { public: PQInfruquery() : ResultsPage(Folder::Public) {} };
class PQInfruquery2 final : public ResultsPage { public: PQInfruquery2() : ResultsPage(Folder::Staff) {} };

// list.asp: one article, which the reading counts.
class ArticlePage : public ReaderPage { public: using ReaderPage::ReaderPage; void I_init(runtime::PageContext& ctx) override; };
class PQInflist final : public ArticlePage { public: PQInflist() : ArticlePage(Folder::Public) {} };
class PQInflist2 final : public ArticlePage { public: PQInflist2() : ArticlePage(Folder::Staff) {} };

// showImg.asp: an article's title picture.
class PicturePage : public ReaderPage { public: using ReaderPage::ReaderPage; void I_init(runtime::PageContext& ctx) override; };
class PQInfshowimg final : public PicturePage { public: PQInfshowimg() : PicturePage(Folder::Public) {} };
class PQInfshowimg2 final : public PicturePage { public: PQInfshowimg2() : PicturePage(Folder::Staff) {} };

// query.asp: the search box alone.
class SearchBoxPage : public ReaderPage { public: using ReaderPage::ReaderPage; void I_init(runtime::PageContext& ctx) override; };
class PQInfquery final : public SearchBoxPage { public: PQInfquery() : SearchBoxPage(Folder::Public) {} };
class PQInfquery2 final : public SearchBoxPage { public: PQInfquery2() : SearchBoxPage(Folder::Staff) {} };

// InforForWeb/InforIndex.asp: the fifty newest articles as a fragment for other pages.
class PQInfinforindex final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// InforForWeb/dbconn.asp: the folder's connection include, which writes nothing.
class PQInfdbconn final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// InforForWeb/uploadclass.asp: the upload include, which writes nothing.
class PQInfuploadclass final : public runtime::Page { public: void I_init(runtime::PageContext&) override {} };

}  // namespace lumora::information::reader
