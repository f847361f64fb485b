// A trigger that makes one statement of a test fail part-way, on either
// engine: the statements that create it, for a fixture to run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::testkit {

// BEFORE `action` (DELETE or UPDATE) ON `table`, failing for the rows where
// `condition` holds ("OLD.BOID = 15"; "1 = 1" for every row).
inline std::vector<std::string> refusingTrigger(std::string_view engine, std::string_view table,
                                                std::string_view action, std::string_view condition) {
  const std::string t(table), a(action), c(condition);
  if (engine == "postgresql")
    return {"CREATE FUNCTION refuse_" + t + "() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN RAISE EXCEPTION 'refused'; END $$",
            "CREATE TRIGGER refuse_" + t + " BEFORE " + a + " ON " + t + " FOR EACH ROW WHEN (" + c +
                ") EXECUTE FUNCTION refuse_" + t + "()"};
  return {"CREATE TRIGGER refuse_" + t + " BEFORE " + a + " ON " + t + " WHEN " + c +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END"};
}

}  // namespace lumora::testkit
