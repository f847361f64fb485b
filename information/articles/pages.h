// The information articles: the maintenance list, the article form and its
// save, the multi-delete, the condition dialog and the printable view, the
// last two in the staff folder and the public folder alike
// (QuellinSystemTwo).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::information::articles {

// information/OA_InforList.asp: the articles page by page, with the condition search and the multi-delete.
class PQInfoainforlist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// information/OA_Infor.asp: the form that adds or edits an article.
class PQInfoainfor final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// information/OA_InforDo.asp: the save of the article form, its attachments and title picture.
class PQInfoainfordo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// information/MulInforDel.asp: deletes the ticked articles with their attachments.
class PQInfmulinfordel final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_Condition.asp: the list's condition dialog; the staff folder's page runs the function library too.
class ConditionPage : public runtime::Page {
 public:
  explicit ConditionPage(bool functions) : functions_(functions) {}
  void I_init(runtime::PageContext& ctx) override;

 private:
  bool functions_;
};
class PQInfoacondition final : public ConditionPage { public: PQInfoacondition() : ConditionPage(false) {} };
class PQInfoacondition2 final : public ConditionPage { public: PQInfoacondition2() : ConditionPage(true) {} };

// OA_InforDis.asp: one article laid out for printing, needing no login.
class PrintPage : public runtime::Page {
 public:
  explicit PrintPage(bool functions) : functions_(functions) {}
  void I_init(runtime::PageContext& ctx) override;

 private:
  bool functions_;
};
class PQInfoainfordis final : public PrintPage { public: PQInfoainfordis() : PrintPage(false) {} };
class PQInfoainfordis2 final : public PrintPage { public: PQInfoainfordis2() : PrintPage(true) {} };

// information/uploadclass.asp: the upload include, which writes nothing.
class PQInfuploadclass2 final : public runtime::Page { public: void I_init(runtime::PageContext&) override {} };

}  // namespace lumora::information::articles
