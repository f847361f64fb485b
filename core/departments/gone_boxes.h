// The message boxes that say a department or folder named by a form or a
// delete has gone.
#pragma once

#include <string>

namespace lumora::core::departments {

// Its button returns to the department tree.
std::string departmentGoneBox();

// Its button returns to the folder administration.
std::string folderGoneBox();

}  // namespace lumora::core::departments
