// The vehicle applications' CarID: 0 while no vehicle is dispatched, for
// new rows by default and for the rows an older database left NULL.
#include <gmock/gmock.h>

#include "platform/db/schema.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/flows/pending_work.h"
#include "runtime/setup/install.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

class CarIdMigration : public testkit::VehicleTest {};

TEST_F(CarIdMigration, AnOlderDatabasesEmptyCarIdsBecomeZeroOnce) {
  exec("UPDATE OA_SchemaVersion SET Version = 10");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, SDateKey, EDateKey, CarID) VALUES"
       " ('alice', 9998, '2026-1-9 8:00', '2026-1-9 18:00', '2026-01-09 08:00:00', '2026-01-09 18:00:00', NULL),"
       " ('bob', 9998, '2026-1-9 8:00', '2026-1-9 18:00', '2026-01-09 08:00:00', '2026-01-09 18:00:00', 7)");
  const Date now = clock_.now();
  runtime::prepareDatabase(db());
  EXPECT_EQ(scalar("SELECT CarID FROM OA_Car_Apply WHERE UserName = 'alice'").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT CarID FROM OA_Car_Apply WHERE UserName = 'bob'").toInt64(), 7);
  EXPECT_EQ(runtime::pending::vehiclesToDispatch(db(), now), 1);
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
  // A row the record entry writes without CarID gets 0.
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, SDateKey, EDateKey) VALUES"
       " ('carol', 9998, '2026-1-9 8:00', '2026-1-9 18:00', '2026-01-09 08:00:00', '2026-01-09 18:00:00')");
  EXPECT_EQ(scalar("SELECT CarID FROM OA_Car_Apply WHERE UserName = 'carol'").toInt64(), 0);
  EXPECT_EQ(runtime::pending::vehiclesToDispatch(db(), now), 2);
}

// After the upgrade the desk, the engine's search and the pending count
// see the same applications waiting for a vehicle.
TEST_F(CarIdMigration, TheDeskTheSearchAndTheCountAgree) {
  exec("UPDATE OA_SchemaVersion SET Version = 9");
  const long long served = car("京A·7");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, CarID) VALUES"
       " ('alice', 9998, '2026-1-9 8:00', '2026-1-9 18:00', NULL), ('bob', 9998, '2026-1-9 8:00', '2026-1-9 18:00', ?)",
       {served});
  runtime::prepareDatabase(db());
  runtime::rebuildApplyTimeKeys(db());
  auto waiting = [](const std::string& body) {
    std::size_t n = 0;
    for (std::size_t at = body.find("待调度"); at != std::string::npos; at = body.find("待调度", at + 1)) ++n;
    return n;
  };
  signIn("sa");
  const std::string desk = get("/car/Car_DisPatch.asp", {{"action", "dosearch"}}).body;
  EXPECT_EQ(waiting(desk), 1u);
  EXPECT_NE(desk.find("京A·7"), std::string::npos);
  // The engine's search lists each applicant's own applications.
  const testkit::Fields search = {{"action", "dosearch"}, {"CurrentUsrID", "-1"}, {"TableType", "CAR"}};
  signIn("alice");
  EXPECT_EQ(waiting(get("/Usr_searchcust.asp", search).body), 1u);
  signIn("bob");
  const std::string ownList = get("/Usr_searchcust.asp", search).body;
  EXPECT_EQ(waiting(ownList), 0u);
  EXPECT_NE(ownList.find("京A·7"), std::string::npos);
  EXPECT_EQ(runtime::pending::vehiclesToDispatch(db(), clock_.now()), 1);
}

}  // namespace
}  // namespace lumora
