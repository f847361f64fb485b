// Media categories and entries for the media library's page tests.
#pragma once

#include <string>

#include "testkit/page_test.h"

namespace lumora::testkit {

// Inserts rows straight into the tables behind the media pages and returns their new keys, so a
// test can set up data without the form it checks.
class MediaTest : public PageTest {
 protected:
  long long category(const std::string& name, const Value& order, const std::string& type = "5") {
    exec("INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES (?, ?, ?)", {type, name, order});
    return db().lastInsertId("OA_Dictionary").toInt64();
  }
  // The category key is a Value, so a test can store NULL or a key no category has.
  long long entry(const std::string& name, const Value& type, const Value& format, const Value& order,
                  const std::string& address = "file/a.webm") {
    exec("INSERT INTO ZQ_Video (VideoName, FromURL, MediaType, BoFangType, OrderNumber) VALUES (?, ?, ?, ?, ?)",
         {name, address, type, format, order});
    return db().lastInsertId("ZQ_Video").toInt64();
  }
  long long entries() { return scalar("SELECT COUNT(*) FROM ZQ_Video").toInt64(); }
};

}  // namespace lumora::testkit
