// The page classes of the material catalogue: the material list and its
// add, edit and delete pages, the first- and second-class lists with their
// add, rename and delete pages, and the three steps of the material
// picker. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::materials::catalogue {

// The material list, one page at a time.
class PQMatmaterial final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that adds a material, its code taken from its second class.
class PQMatmaterialadd final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that corrects a material's descriptive fields.
class PQMatmaterialedit final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one material and returns to the list.
class PQMatmaterialdele final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The first-class list, one page at a time.
class PQMatmaterialfirs final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that adds a first class.
class PQMatmaterialfirs2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that renames a first class.
class PQMatmaterialfirs3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes a first class without second classes, with its bill lines.
class PQMatmaterialfirs4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The second-class list, one page at a time.
class PQMatmaterialseco final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that adds a second class.
class PQMatmaterialseco2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that renames a second class.
class PQMatmaterialseco3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes a second class without materials, with its bill lines.
class PQMatmaterialseco4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The material picker's frameset.
class PQMatsearchmateri final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The picker's hidden frame, which keeps the line number.
class PQMaterialstatic final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The picker's class step.
class PQMatmaterialinor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The picker's material list, four to a page, each with its cost price.
class PQMatmaterialinor2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::materials::catalogue
