// The vehicle register (QuellinSystemOne): the vehicle form and its save,
// the list with its search, selection and multi-delete, the two condition
// dialogs and the type and state dictionaries.
#pragma once

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::vehicles::records {

// car/Car_InforDo.asp: stores a new or changed vehicle with its photo.
class PQCarcarinfordo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/car_Infor.asp: the vehicle form, to add a vehicle or change one.
class PQCarcarinfor final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/OA_Dictionary.asp: the vehicle folder's editor of the vehicle types and states.
class PQCarcardictionar final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/Car_DMain.asp: the two tabs of the vehicle type and state dictionaries.
class PQCarcardmain final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/Car_List.asp: the vehicle register, searched and paged.
class PQCarcarlist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/Car_listDel.asp: deletes the vehicles ticked in the list.
class PQCarcarlistdel final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/car_SearchCondition.asp: the vehicle condition dialog.
class PQCarcarsearchcon final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/car_SearCondition.asp: the catalogue-style condition dialog.
class PQCarcarsearcondi final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// Adds the register's pages to the first page library.
void registerSystemOne(runtime::PageRegistry& pages);

}  // namespace lumora::vehicles::records
