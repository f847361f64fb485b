// The vehicle applications' CarID: 0 while no vehicle is dispatched, for
// new rows by default and for the rows an older database left NULL.
#include <gmock/gmock.h>

#include "platform/db/schema.h"
#include "runtime/flows/pending_work.h"
#include "runtime/setup/install.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

class CarIdMigration : public testkit::VehicleTest {};

TEST_F(CarIdMigration, AnOlderDatabasesEmptyCarIdsBecomeZeroOnce) {
  exec("UPDATE OA_SchemaVersion SET Version = 8");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, CarID) VALUES"
       " ('alice', 9998, '2026-1-9 8:00', '2026-1-9 18:00', NULL), ('bob', 9998, '2026-1-9 8:00', '2026-1-9 18:00', 7)");
  const Date now = clock_.now();
  EXPECT_EQ(runtime::pending::vehiclesToDispatch(db(), now), 0);
  runtime::prepareDatabase(db());
  EXPECT_EQ(scalar("SELECT CarID FROM OA_Car_Apply WHERE UserName = 'alice'").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT CarID FROM OA_Car_Apply WHERE UserName = 'bob'").toInt64(), 7);
  EXPECT_EQ(runtime::pending::vehiclesToDispatch(db(), now), 1);
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
  // A row the record entry writes without CarID gets 0.
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate) VALUES ('carol', 9998, '2026-1-9 8:00', '2026-1-9 18:00')");
  EXPECT_EQ(scalar("SELECT CarID FROM OA_Car_Apply WHERE UserName = 'carol'").toInt64(), 0);
  EXPECT_EQ(runtime::pending::vehiclesToDispatch(db(), now), 2);
}

}  // namespace
}  // namespace lumora
