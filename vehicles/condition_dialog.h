// The condition dialogs of the vehicle folder (the vehicle list's and the
// picker's, the catalogue-style one, the usage report's): one look, a form
// that is never posted, and a return value that is an object whose `type`
// stays "" unless the user confirms. They open through the picker helper.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::vehicles {

// One label and field row of a dialog's form.
std::string conditionRow(std::string_view label, std::string_view field);

// Writes the dialog: head, the form form1 with `rows`, the buttons 确定
// (which calls `confirm`) and 关闭, then `scripts`, which define what the
// confirm button calls.
void writeConditionDialog(runtime::PageContext& ctx, std::string_view rows, std::string_view confirm,
                          std::string_view scripts);

// The options of the vehicle types after the dialog's first option.
std::string vehicleTypeOptions(runtime::PageContext& ctx);

// The fields of the vehicle condition that the vehicle list and the picker
// copy into their form1.
inline constexpr std::string_view kVehicleConditionFields[] = {"CodeNumber", "CarName", "TRCode", "CarType"};

// The opener's side. searchDoc() opens `dialog` (width by height pixels)
// and, when the condition comes back confirmed, copies its `fields` into
// the like-named fields of form1 and submits it; otherwise nothing happens.
std::string searchDocScript(std::string_view dialog, int width, int height,
                            std::span<const std::string_view> fields);

// The form form1 posting to `action`, its `fields` hidden and empty.
std::string conditionForm(std::string_view action, std::span<const std::string_view> fields);

}  // namespace lumora::vehicles
