// The upgrade of the pictures stored bodies show: N mails, each showing
// its sender's own upload (a share of them by the site's absolute
// address), stored as schema 20 left them, brought to the current schema
// (steps 21 to 23); then the same mails as the earlier reading of 21 left
// those of absolute addresses (unshown), repaired (step 23). Prints the
// time of each and what the repair gave back. The database must hold no
// mail: a bench database a server made, or an empty one.
//   lumora-picture-upgrade --connect TEXT [--mails N] [--absolute PERCENT]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "runtime/setup/install.h"

namespace {

using lumora::Value;
namespace db = lumora::db;

struct Options {
  std::string connect;
  long long mails = 100000;
  long long absolutePercent = 10;
};

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--connect") o->connect = v;
    else if (k == "--mails") o->mails = std::atoll(v.c_str());
    else if (k == "--absolute") o->absolutePercent = std::atoll(v.c_str());
    else return false;
  }
  return !o->connect.empty() && o->mails > 0 && (argc % 2) == 1;
}

// Rows a statement, so that both engines take the values of one.
constexpr long long kRows = 100;

void insertRows(db::Connection& conn, const std::string& head, int columns, long long n,
                const std::function<void(long long, std::vector<Value>&)>& row) {
  std::string tuple = "(";
  for (int c = 0; c < columns; ++c) tuple += c ? ", ?" : "?";
  tuple += ")";
  for (long long from = 0; from < n; from += kRows) {
    const long long to = std::min(n, from + kRows);
    std::string sql = head + " VALUES ";
    std::vector<Value> params;
    for (long long i = from; i < to; ++i) {
      sql += (i == from ? "" : ", ") + tuple;
      row(i, params);
    }
    conn.execute(sql, params);
  }
}

std::string pictureOf(long long i) { return "20261231000000sa_" + std::to_string(i) + ".gif"; }

bool absolute(const Options& o, long long i) { return i % 100 < o.absolutePercent; }

double seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    std::cerr << "usage: lumora-picture-upgrade --connect TEXT [--mails N] [--absolute PERCENT]\n";
    return 2;
  }
  try {
    auto conn = db::defaultFactory()->open(o.connect);
    lumora::runtime::prepareDatabase(*conn);
    if (conn->scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64() != 0) {
      std::cerr << "lumora-picture-upgrade: the database holds mail; give it an empty one\n";
      return 1;
    }
    {
      auto tx = conn->begin();
      insertRows(*conn, "INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus)", 6,
                 o.mails, [&](long long i, std::vector<Value>& p) {
                   const std::string address =
                       (absolute(o, i) ? "http://localhost:18600/file/" : "file/") + pictureOf(i);
                   p.insert(p.end(), {Value(i + 1), Value("图"),
                                      Value("<p>正文 " + std::to_string(i) + "</p><p><img src=\"" + address +
                                            "\" border=0></p>"),
                                      Value("sa"), Value("*sa-0-0-0*"), Value("1")});
                 });
      insertRows(*conn, "INSERT INTO OA_Picture (SourceID, Source, PictureName)", 3, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   p.insert(p.end(), {Value(i + 1), Value("1"), Value("*" + pictureOf(i))});
                 });
      insertRows(*conn, "INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown)", 4, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   p.insert(p.end(), {Value(i + 1), Value("1"), Value(pictureOf(i)), Value("1")});
                 });
      insertRows(*conn, "INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader)", 3, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   p.insert(p.end(), {Value(pictureOf(i)), Value("S"), Value("sa")});
                 });
      conn->execute("UPDATE OA_SchemaVersion SET Version = 20");
      tx.commit();
    }
    // As a database in use: its planner knows the tables' sizes.
    conn->execute("ANALYZE");
    const double from20 = seconds([&] { lumora::runtime::prepareDatabase(*conn); });
    const long long unshown = conn->scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE Shown = '0'").toInt64();
    {
      // As the earlier reading of 21 left them: the absolute ones unshown.
      auto tx = conn->begin();
      conn->execute("UPDATE OA_PictureFile SET Shown = '0' WHERE PictureName IN (SELECT f.PictureName FROM"
                    " OA_PictureFile f JOIN ZQ_Email m ON m.ZQID = f.SourceID WHERE f.Source = '1' AND"
                    " m.EmailContent LIKE ?)",
                    {Value("%http://localhost:18600/file/%")});
      conn->execute("UPDATE OA_SchemaVersion SET Version = 21");
      tx.commit();
    }
    const long long damaged = conn->scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE Shown = '0'").toInt64();
    const double repair = seconds([&] { lumora::runtime::prepareDatabase(*conn); });
    const long long left = conn->scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE Shown = '0'").toInt64();
    std::cout << o.mails << " mails, " << o.absolutePercent << "% by the absolute address: from 20 " << from20
              << " s (" << unshown << " rows unshown after), repair at 21 " << repair << " s (" << damaged
              << " unshown before, " << left << " after)\n";
    {
      auto tx = conn->begin();
      for (const char* t : {"ZQ_Email", "OA_Picture", "OA_PictureFile", "OA_PictureUpload"})
        conn->execute(std::string("DELETE FROM ") + t);
      tx.commit();
    }
  } catch (const std::exception& e) {
    std::cerr << "lumora-picture-upgrade: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
