// The main of the access tests: the program is also its own password hash
// helper, as the server is, so the tests start real helpers.
#include <gmock/gmock.h>

#include "runtime/access/password.h"

int main(int argc, char** argv) {
  lumora::runtime::servePasswordHashesWhenAsked(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
