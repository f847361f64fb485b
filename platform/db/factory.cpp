// The connection factory: reads the connection text and hands the open to
// the driver it names. Another engine is one more branch here.
#include "platform/db/db.h"
#include "platform/db/sqlite_driver.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

#include <string>

namespace lumora::db {
namespace {

class DefaultFactory final : public ConnectionFactory {
 public:
  std::unique_ptr<Connection> open(std::string_view connectionText) override {
    // Every page opens with the same text: read it once per thread.
    thread_local std::string lastText, lastPath;
    if (!lastPath.empty() && connectionText == lastText) return openSqliteConnection(lastPath);
    const ConnectionText t = ConnectionText::parse(connectionText);
    if (t.driver == "sqlite") {
      std::string path = sqlitePathFor(t);
      lastText = connectionText;
      lastPath = path;
      return openSqliteConnection(path);
    }
#ifdef LUMORA_WITH_POSTGRESQL
    if (t.driver == "postgresql") return openPgConnection(t);
#endif
    // The driver's name only: the rest of the text may hold a password.
    throw DbError(kProviderError, t.driver.empty()
                                      ? "The connection text names no database driver"
                                      : "No database driver named \"" + t.driver + "\"");
  }
};

}  // namespace

void releaseIdleHandles() {
  releaseIdleEmbeddedHandles();
#ifdef LUMORA_WITH_POSTGRESQL
  pg::releaseIdle();
#endif
}

void closeLingeringHandles() {
  closeLingeringEmbeddedHandles();
#ifdef LUMORA_WITH_POSTGRESQL
  pg::closeLingering();
#endif
}

std::shared_ptr<ConnectionFactory> defaultFactory() {
  static const std::shared_ptr<ConnectionFactory> factory = std::make_shared<DefaultFactory>();
  return factory;
}

}  // namespace lumora::db
