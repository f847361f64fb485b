// The page classes of the user-defined table schema, each under one line
// saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::usertables::schema {

// Usr_Table.asp: the table maintenance page (creates form and
// information-centre tables on a POST, lists a table's fields).
class PQusrtable final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_FieldCreate.asp: the form of one field definition.
class PQusrfieldcreate final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_FieldCreateMain.asp: the pop-up frameset around the field form.
class PQusrfieldcreatem final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_FieldCreateUpdate.asp: stores a field definition with its column.
class PQusrfieldcreateu final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_TableDelete.asp: drops a field with its column, or a whole
// information-centre table.
class PQusrtabledelete final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::usertables::schema
