// The unlisted time of an upload is of one clock, universal time: hosts of
// one installation in different zones stamp and sweep alike, so none
// removes another's upload before its time.
#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/sys/clock.h"
#include "runtime/files/file_access.h"
#include "tests/runtime/files/picture_steps.h"

namespace lumora {
namespace {

// The process's zone for the scope (POSIX rules, no zone files needed).
class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* was = std::getenv("TZ")) was_ = was;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~Zone() {
    if (was_)
      ::setenv("TZ", was_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> was_;
};

class UnlistedClock : public testkit::PictureSteps {
 protected:
  void SetUp() override {
    PictureSteps::SetUp();
    env_.clock = &system_;
    env_.settings.unlistedPictureSeconds = 3600;
  }
  void TearDown() override {
    env_.clock = &clock_;
    PictureSteps::TearDown();
  }
  sys::SystemClock system_;
};

// A host at UTC stores a picture; a host at UTC+8 (and one at UTC-5)
// sweeps at once: the picture stays until its hour is up.
TEST_F(UnlistedClock, HostsOfOtherZonesSweepNothingBeforeItsTime) {
  std::string picture;
  {
    Zone utc("UTC0");
    asStaff("sunhao");
    picture = upload();
    ASSERT_FALSE(picture.empty());
  }
  for (const char* tz : {"CST-8", "EST5"}) {
    SCOPED_TRACE(tz);
    Zone zone(tz);
    EXPECT_TRUE(runtime::sweepUnlistedPictures(env_, env_.clock->universalNow()).empty());
    EXPECT_TRUE(stored(picture));
  }
  Zone east("CST-8");
  const Date later = Date::fromSerial(env_.clock->universalNow().serial() + 3700.0 / 86400.0);
  EXPECT_EQ(runtime::sweepUnlistedPictures(env_, later), std::vector<std::string>{picture});
}

}  // namespace
}  // namespace lumora
