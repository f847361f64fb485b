// The upgrade that makes knowledge-base numbers and file serials unique:
// rows an older database holds twice are numbered apart, none lost, and
// the database refuses a second entry of one number from then on.
#include <gmock/gmock.h>

#include "platform/db/schema.h"
#include "runtime/setup/install.h"
#include "tests/helpdesk/knowledge/knowledge_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;

class KnowledgeKeys : public testkit::KnowledgeTest {};

TEST_F(KnowledgeKeys, AnOlderDatabasesTwinsAreNumberedApartOnce) {
  exec("UPDATE OA_SchemaVersion SET Version = 12");
  exec("DROP INDEX UX_QA_Knowledge_Number");
  exec("DROP INDEX UX_QA_DocAttachments_Serial");
  const long long first = entry("KB-1", 1, "甲");
  const long long twin = entry("kb-1 ", 1, "乙");
  // A twin whose number with its key is taken already.
  entry("KB-1-" + std::to_string(twin + 2), 1, "丙");
  const long long third = entry("KB-1", 1, "丁");
  entryFile(first, 1, "a.doc", "a");
  entryFile(first, 1, "b.doc", "b");
  entryFile(first, 2, "c.doc", "c");
  entryFile(first, 2, "c.doc", "c");  // the same row twice
  runtime::prepareDatabase(db());
  EXPECT_EQ(scalar("SELECT QANumber FROM QA_Knowledge WHERE QAID = ?", {first}).toText(), "KB-1");
  EXPECT_EQ(scalar("SELECT QANumber FROM QA_Knowledge WHERE QAID = ?", {twin}).toText(),
            "kb-1 -" + std::to_string(twin));
  const std::string k = std::to_string(third);
  EXPECT_EQ(scalar("SELECT QANumber FROM QA_Knowledge WHERE QAID = ?", {third}).toText(), "KB-1-" + k + "-" + k);
  EXPECT_EQ(count("QA_Knowledge"), 4);
  EXPECT_THAT(files(first), ElementsAre("1:a.doc:a", "2:c.doc:c", "3:b.doc:b"));
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
  // From now on the database itself refuses a twin, in any letter case.
  EXPECT_THROW(exec("INSERT INTO QA_Knowledge (QANumber) VALUES ('kb-1')"), db::DbError);
  EXPECT_THROW(exec("INSERT INTO QA_DocAttachments (DOCID, SerialNumber) VALUES (?, 1)", {first}), db::DbError);
  // A second start changes nothing.
  runtime::prepareDatabase(db());
  EXPECT_EQ(count("QA_Knowledge"), 4);
}

}  // namespace
}  // namespace lumora
