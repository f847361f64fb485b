// The library tests' name for the refusing trigger of the test kit.
#pragma once

#include "testkit/refusing_trigger.h"

namespace lumora::librarytest {

using testkit::refusingTrigger;

}  // namespace lumora::librarytest
