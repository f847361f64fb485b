// The page classes of the department tree and the document catalogue,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::departments {

// DepartMentlist.asp: the department and post tree with its action icons.
class PQdepartmentlist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Department.asp: the form that adds a sub-department or edits one.
class PQdepartment final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// DepartMentDo.asp: saves the department form.
class PQdepartmentdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// DelDepartMent.asp: asks before a department is deleted with all below it.
class PQdeldepartment final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// DelDepartWait.asp: the notice that passes on at once to the delete.
class PQdeldepartwait final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// DepartMentDel.asp: deletes a department, its subtree, posts and users.
class PQdepartmentdel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// CatlogListWait.asp: the notice shown while the folder tree is built.
class PQcatloglistwait final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// CatlogList.asp: the document folders the user administers, with links.
class PQcatloglist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// CatLog.asp: the form that adds a sub-folder or edits a folder.
class PQcatlog final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// CatlogDo.asp: saves the folder form.
class PQcatlogdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// DelCatlog.asp: asks before a folder is deleted with its sub-folders.
class PQdelcatlog final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// DelCatlogWait.asp: the notice that passes on at once to the delete.
class PQdelcatlogwait final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// CatlogDel.asp: deletes a folder with every folder below it.
class PQcatlogdel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::departments
