// The information classes: the two-level classification of published
// information and the folder's request condition dialog (QuellinSystemTwo).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::information::classes {

// information/ZQ_ClassList.asp: every class with its subclasses, each opening and closing in place.
class PQInfzqclasslist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// information/OA_ClassInfor.asp: the pop-up that adds, edits and deletes classes and subclasses.
class PQInfoaclassinfor final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// information/OA_DoSearchcondition.asp: the condition dialog of a help-desk request search.
class PQInfoadosearchco final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::information::classes
