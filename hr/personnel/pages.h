// The personnel files: the four personnel dictionaries, the frames that
// show their editors under tabs, and the printable employee file
// (QuellinSystemOne).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::hr::personnel {

// hr/HR_DictionaryEdit.asp: one personnel dictionary as an inline list with its edit and add rows.
class PQHrhrdictionary final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// hr/hr_DMain.asp: the four dictionary editors under four tabs.
class PQHrhrdmain final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// hr/hr_InfoMain.asp: one employee's record form beside three dictionary editors.
class PQHrhrinfomain final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// hr/PeopleResume.asp: one user's whole personnel file as a printable sheet.
class PQHrpeopleresume final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::hr::personnel
