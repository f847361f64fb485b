// The PostgreSQL driver. Text columns are citext, and the schema "lumora",
// searched before pg_catalog, holds operators that make =, <>, <, >, LIKE
// and NOT LIKE behave as the old database's default: ASCII case-blind,
// blind to trailing blanks, LIKE with [abc] and [^a] sets. The comparison
// functions are plain SQL, so the planner inlines them into
// rtrim(lower(col::text)) and uses the expression indexes this driver
// builds for unique and indexed text columns. A statement a connection sees
// again is kept there as a named one (KeptStatements), so the server parses
// it once, where the server session is the connection's own: behind a
// pooler nothing is left in a session for a later exchange.
#include "platform/db/pg_driver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <libpq-fe.h>

#include "platform/db/idle_pool.h"
#include "platform/db/statement_count.h"
#include "platform/sys/random.h"

namespace lumora::db {
namespace {

// Raised with every change to the set-up SQL: a database marked with an
// older one runs it again (CREATE OR REPLACE) when a pool first opens it.
constexpr int kSetupVersion = 4;

constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23,
              kOidOid = 26, kFloat4Oid = 700, kFloat8Oid = 701, kDateOid = 1082,
              kTimestampOid = 1114, kTimestampTzOid = 1184, kNumericOid = 1700;

// ---------------------------------------------------------------- set-up SQL

std::string comparisonSql() {
  static constexpr std::pair<const char*, const char*> kOps[] = {
      {"=", "eq"}, {"<>", "ne"}, {"<", "lt"}, {"<=", "le"}, {">", "gt"}, {">=", "ge"}};
  static constexpr std::pair<const char*, const char*> kCompared[] = {
      {"citext", "citext"}, {"citext", "text"}, {"text", "citext"}};
  // Numbers take LIKE as their text, as the old database converted them.
  static constexpr std::pair<const char*, const char*> kLiked[] = {
      {"text", "text"},   {"citext", "citext"}, {"citext", "text"},
      {"text", "citext"}, {"integer", "text"},  {"bigint", "text"}};
  std::string s;
  for (const auto& [l, r] : kCompared) {
    for (const auto& [op, fn] : kOps) {
      s += std::string("CREATE OR REPLACE FUNCTION lumora.oa_") + fn + "(a " + l + ", b " + r +
           ") RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS "
           "'SELECT rtrim(lower(a::text)) " + op + " rtrim(lower(b::text))';\n";
      s += std::string("DROP OPERATOR IF EXISTS lumora.") + op + " (" + l + ", " + r + ");\n";
      s += std::string("CREATE OPERATOR lumora.") + op + " (LEFTARG = " + l + ", RIGHTARG = " +
           r + ", FUNCTION = lumora.oa_" + fn + ");\n";
    }
  }
  for (const auto& [l, r] : kLiked) {
    for (const auto& [op, fn, test] :
         {std::tuple{"~~", "oa_like", "~"}, std::tuple{"!~~", "oa_not_like", "!~"}}) {
      s += std::string("CREATE OR REPLACE FUNCTION lumora.") + fn + "(v " + l + ", p " + r +
           ") RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL RESTRICTED AS "
           "'SELECT lower(v::text) " + test + " lumora.oa_like_regex(lower(p::text))';\n";
      s += std::string("DROP OPERATOR IF EXISTS lumora.") + op + " (" + l + ", " + r + ");\n";
      s += std::string("CREATE OPERATOR lumora.") + op + " (LEFTARG = " + l + ", RIGHTARG = " +
           r + ", FUNCTION = lumora." + fn + ");\n";
    }
  }
  return s;
}

constexpr const char* kSetupHead = R"SQL(
SELECT pg_advisory_xact_lock(7311820260105);
CREATE SCHEMA IF NOT EXISTS lumora;
CREATE SCHEMA IF NOT EXISTS lumora_ext;
DO $$
DECLARE s text;
BEGIN
  SELECT n.nspname INTO s FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace
   WHERE e.extname = 'citext';
  IF s IS NULL THEN
    CREATE EXTENSION citext SCHEMA lumora_ext;
  ELSIF s <> 'lumora_ext' THEN
    ALTER EXTENSION citext SET SCHEMA lumora_ext;
  END IF;
END $$;

-- Text as a regular expression's literal: each ASCII character other than
-- a letter or a digit behind a backslash.
CREATE OR REPLACE FUNCTION lumora.oa_like_quote(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT regexp_replace(s, '([\x01-\x2f\x3a-\x40\x5b-\x60\x7b-\x7f])', '\\\1', 'g')
$$;

-- The inside of a [..] set: a-c ranges and single characters; a range
-- whose ends are reversed holds nothing.
CREATE OR REPLACE FUNCTION lumora.oa_like_set(body text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN strpos(body, '-') = 0 THEN lumora.oa_like_quote(body) ELSE (
    SELECT string_agg(CASE
             WHEN m[3] IS NOT NULL THEN lumora.oa_like_quote(m[3])
             WHEN ascii(m[1]) > ascii(m[2]) THEN ''
             ELSE lumora.oa_like_quote(m[1]) || '-' || lumora.oa_like_quote(m[2])
           END, '' ORDER BY n)
      FROM regexp_matches(body, '(.)-(.)|(.)', 'g') WITH ORDINALITY AS t(m, n)) END
$$;

-- A LIKE pattern of the old database as an anchored regular expression on
-- lower-cased text: % _ [abc] [a-c] [^a]; trailing blanks of the value are
-- ignored; an unclosed [ matches nothing, and so does a pattern that the
-- regular-expression engine refuses as too complex, as a search that finds
-- nothing. The pattern is cut into runs by one regexp_matches and joined
-- again by string_agg, so that the cost grows with its length. Restricted
-- to the leader: the refusal is caught in a subtransaction.
CREATE OR REPLACE FUNCTION lumora.oa_like_regex(p text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL RESTRICTED AS $$
DECLARE r text;
BEGIN
  SELECT CASE WHEN bool_or(m[1] = '[') THEN '^.^' ELSE '^' || coalesce(string_agg(CASE
           WHEN m[1] = '%' THEN '.*'
           WHEN m[1] = '_' THEN '.'
           WHEN m[3] IS NULL THEN lumora.oa_like_quote(m[1])
           ELSE coalesce('[' || m[2] || nullif(lumora.oa_like_set(m[3]), '') || ']',
                         CASE WHEN m[2] = '^' THEN '.' ELSE '.^' END)
         END, '' ORDER BY n), '') || ' *$' END
    INTO r
    FROM regexp_matches(p, '(\[(\^?)([^]]*)\]|[^%_[]+|.)', 'g') WITH ORDINALITY AS t(m, n);
  BEGIN
    PERFORM '' ~ r;
  EXCEPTION WHEN invalid_regular_expression THEN
    RETURN '^.^';
  END;
  RETURN r;
END $$;

-- LIKE ... ESCAPE e: each escaped character becomes a one-character set.
CREATE OR REPLACE FUNCTION lumora.oa_like_escape(p text, e text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE q text;
BEGIN
  IF char_length(e) <> 1 THEN
    RAISE EXCEPTION 'ESCAPE expression must be a single character';
  END IF;
  q := lumora.oa_like_quote(e);
  RETURN (SELECT coalesce(string_agg(CASE
                   WHEN m[2] IS NULL THEN m[1]
                   WHEN m[2] = '' THEN '[]'
                   WHEN m[2] IN (']', '^', '-') THEN m[2]
                   ELSE '[' || m[2] || ']'
                 END, '' ORDER BY n), '')
            FROM regexp_matches(p, '(' || q || '(.?)|[^' || q || ']+)', 'g')
                 WITH ORDINALITY AS t(m, n));
END $$;

-- The web host's clock when it is pinned (lumora.now), else this server's.
CREATE OR REPLACE FUNCTION lumora.oa_now() RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(current_setting('lumora.now', true), '')::timestamp(0), localtimestamp(0))
$$;

-- The same clock in universal time, whatever the session's zone: times that
-- hosts in other zones compare (the stores' marks).
CREATE OR REPLACE FUNCTION lumora.oa_utcnow() RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(current_setting('lumora.now', true), '')::timestamp(0),
                  (now() AT TIME ZONE 'UTC')::timestamp(0))
$$;

-- Text in one of the stored date forms as a date; NULL for anything else.
CREATE OR REPLACE FUNCTION lumora.oa_text_ts(x text) RETURNS timestamp
LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF x !~ '^\d{4}[-/]\d{1,2}[-/]\d{1,2}([ T]\d{1,2}:\d{1,2}(:\d{1,2}(\.\d+)?)?)?$' THEN
    RETURN NULL;
  END IF;
  RETURN date_trunc('second', x::timestamp);
EXCEPTION WHEN others THEN
  RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION lumora.oa_style20(x timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT to_char(x, 'YYYY-MM-DD HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION lumora.oa_style20(x text) RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT to_char(lumora.oa_text_ts(x), 'YYYY-MM-DD HH24:MI:SS')
$$;

-- The boundaries crossed from a to b, as the old database counts them;
-- dates or date texts on either side.
CREATE OR REPLACE FUNCTION lumora.oa_datediff(iv text, x timestamp, y timestamp)
RETURNS bigint LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE d bigint; h bigint; mi bigint;
BEGIN
  d := y::date - x::date;
  h := d * 24 + extract(hour FROM y)::bigint - extract(hour FROM x)::bigint;
  mi := h * 60 + extract(minute FROM y)::bigint - extract(minute FROM x)::bigint;
  CASE lower(iv)
    WHEN 'd', 'dd', 'day' THEN RETURN d;
    WHEN 'h', 'hh', 'hour' THEN RETURN h;
    WHEN 'n', 'mi', 'minute' THEN RETURN mi;
    WHEN 's', 'ss', 'second' THEN
      RETURN mi * 60 + floor(extract(second FROM y))::bigint - floor(extract(second FROM x))::bigint;
    WHEN 'm', 'mm', 'month' THEN
      RETURN extract(year FROM y)::bigint * 12 + extract(month FROM y)::bigint
           - extract(year FROM x)::bigint * 12 - extract(month FROM x)::bigint;
    WHEN 'yyyy', 'yy', 'year' THEN
      RETURN extract(year FROM y)::bigint - extract(year FROM x)::bigint;
    ELSE
      RAISE EXCEPTION 'oa_datediff: unknown interval';
  END CASE;
END $$;
CREATE OR REPLACE FUNCTION lumora.oa_datediff(iv text, a text, b text) RETURNS bigint
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT lumora.oa_datediff(iv, lumora.oa_text_ts(a), lumora.oa_text_ts(b))
$$;
CREATE OR REPLACE FUNCTION lumora.oa_datediff(iv text, a text, y timestamp) RETURNS bigint
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT lumora.oa_datediff(iv, lumora.oa_text_ts(a), y)
$$;
CREATE OR REPLACE FUNCTION lumora.oa_datediff(iv text, x timestamp, b text) RETURNS bigint
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT lumora.oa_datediff(iv, x, lumora.oa_text_ts(b))
$$;
)SQL";

std::string setupMark() { return "lumora setup " + std::to_string(kSetupVersion); }

std::string setupSql() {
  return std::string("BEGIN;\n") + kSetupHead + comparisonSql() + "COMMENT ON SCHEMA lumora IS '" +
         setupMark() + "';\nCOMMIT;\n";
}

// ---------------------------------------------------------------- small helpers

std::string lower(std::string_view s) { return toLowerAscii(s); }

std::string quoteName(std::string_view name) {
  std::string out = "\"";
  for (const char c : lower(name)) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string quoteLiteral(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

bool isWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool isWordChar(char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// "yyyy-MM-dd[ HH:mm:ss[.ffffff]][+zz]" as the server writes timestamps.
std::optional<Date> parseTimestamp(std::string_view s) {
  Date d;
  int n = 0;
  if (std::sscanf(std::string(s.substr(0, 19)).c_str(), "%d-%d-%d%n", &d.year, &d.month, &d.day, &n) < 3)
    return std::nullopt;
  if (s.size() > 11 && s[10] == ' ' &&
      std::sscanf(std::string(s.substr(11, 8)).c_str(), "%d:%d:%d", &d.hour, &d.minute, &d.second) < 3)
    return std::nullopt;
  return d;
}

std::string formatDouble(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

Bytes decodeBytea(const char* s, std::size_t n) {
  if (n >= 2 && s[0] == '\\' && s[1] == 'x') {
    Bytes out;
    out.reserve((n - 2) / 2);
    auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 2; i + 1 < n; i += 2)
      out.push_back(static_cast<char>(hex(s[i]) << 4 | hex(s[i + 1])));
    return out;
  }
  std::size_t len = 0;
  unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &len);
  Bytes out(reinterpret_cast<const char*>(raw), len);
  PQfreemem(raw);
  return out;
}

// The zone of this host's local time, so that the server's localtime is the
// web host's ("" when it cannot be named).
std::string hostTimeZone() {
  auto usable = [](std::string z) {
    if (!z.empty() && z[0] == ':') z.erase(0, 1);
    while (!z.empty() && (z.back() == '\n' || z.back() == ' ')) z.pop_back();
    if (z.empty() || z.size() > 60) return std::string();
    for (const char c : z)
      if (!isWordChar(c) && c != '/' && c != '+' && c != '-') return std::string();
    return z;
  };
  if (const char* tz = std::getenv("TZ")) return usable(tz);
  std::ifstream in("/etc/timezone");
  std::string line;
  if (std::getline(in, line) && !usable(line).empty()) return usable(line);
  char buf[256];
  const ssize_t n = ::readlink("/etc/localtime", buf, sizeof buf - 1);
  if (n > 0) {
    const std::string target(buf, static_cast<std::size_t>(n));
    const auto at = target.find("zoneinfo/");
    if (at != std::string::npos) return usable(target.substr(at + 9));
  }
  return {};
}

// ---------------------------------------------------------------- SQL rewriting

// Page SQL as the server reads it: '?' becomes $n; "LIKE p ESCAPE e"
// becomes "LIKE lumora.oa_like_escape((p), e)". Literals, quoted names and
// comments pass unchanged. Also notes the names the statement spells, so
// result columns come back in the page's spelling.
struct Rewritten {
  std::string sql;
  int params = 0;
  std::vector<std::pair<std::string, std::string>> spellings;  // lower -> as written
  std::vector<std::string> words;  // lower-cased words at depth 0, in order
  bool hasReturning = false;
  // INSERT INTO t (a, b) ...: whether a column list follows the table, and its names.
  bool insertColumnList = false;
  std::vector<std::string> insertColumns;
  // A '*' other than count(*)'s: a select list that grows with its table.
  bool star = false;
  // ON CONFLICT (column): the column, lower-cased; the target stands in
  // the text as kConflictTarget until the driver knows its index.
  std::string conflictColumn;
};

constexpr std::string_view kConflictTarget = "\x01";

struct Tok {
  std::string text;
  bool word = false;
  int depth = 0;
};

bool isBlank(const Tok& t) {
  return !t.word && (t.text == " " || t.text == "\n" || t.text == "\t" || t.text == "\r");
}

// Words after which a column starts an operand of its own: nothing that
// binds tighter than IN (. :: + - * || ...) can stand before it.
bool opensOperand(const Tok& t) {
  if (!t.word) return t.text == "(" || t.text == ",";
  static constexpr std::string_view kWords[] = {"where", "and", "or", "not", "when", "then", "else", "on", "having"};
  return std::any_of(std::begin(kWords), std::end(kWords), [&](std::string_view w) { return iequals(t.text, w); });
}

// One item of a list the rewrite takes: a parameter, a text literal, a
// number with an optional sign, or NULL. Sets `end` past it.
std::optional<std::string> listItem(const std::vector<Tok>& toks, std::size_t at, std::size_t& end) {
  if (at >= toks.size()) return std::nullopt;
  const Tok& t = toks[at];
  end = at + 1;
  if (t.word) {
    if (iequals(t.text, "null")) return std::string("NULL");
    return std::nullopt;
  }
  if (t.text.size() >= 2 && (t.text[0] == '$' || t.text[0] == '\'')) return t.text;
  std::string number;
  std::size_t k = at;
  if (toks[k].text == "-" || toks[k].text == "+") number += toks[k++].text;
  bool digits = false, point = false;
  for (; k < toks.size() && !toks[k].word && toks[k].text.size() == 1; ++k) {
    const char c = toks[k].text[0];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += c;
  }
  // 1e5, 0x1f and the like are left to the server.
  if (!digits || (k < toks.size() && toks[k].word)) return std::nullopt;
  end = k;
  return number;
}

// "col IN (a, b)" of a plain column and a list of parameters and literals
// becomes "(col = a OR col = b)", "col NOT IN (...)" "(col <> a AND col <>
// b)": the same three-valued result, NULLs included. The server would send
// an IN list of text to the comparison function once a row, past the index;
// an equality inlines into the index's own expression. Anything else (a
// subquery, an expression, what this cannot read with certainty) is left.
void rewriteInLists(std::vector<Tok>& toks) {
  auto skipBlanks = [&](std::size_t k) {
    while (k < toks.size() && isBlank(toks[k])) ++k;
    return k;
  };
  auto blankBefore = [&](std::size_t k) {  // the last token before k that is not blank
    while (k-- > 0)
      if (!isBlank(toks[k])) return k;
    return std::string::npos;
  };
  for (std::size_t in = 0; in < toks.size(); ++in) {
    if (!toks[in].word || !iequals(toks[in].text, "IN")) continue;
    std::size_t col = blankBefore(in);
    const bool negated = col != std::string::npos && toks[col].word && iequals(toks[col].text, "NOT");
    if (negated) col = blankBefore(col);
    if (col == std::string::npos || !toks[col].word) continue;
    static constexpr std::string_view kNotColumns[] = {"null", "true", "false", "end", "not",  "and", "or",
                                                      "where", "when",  "then", "else", "on", "having"};
    if (std::any_of(std::begin(kNotColumns), std::end(kNotColumns),
                    [&](std::string_view w) { return iequals(toks[col].text, w); }))
      continue;
    std::size_t first = col;  // a qualifier: "b.Stag" (no blanks around the point)
    if (first >= 2 && toks[first - 1].text == "." && toks[first - 2].word) first -= 2;
    const std::size_t before = blankBefore(first);
    if (before == std::string::npos || !opensOperand(toks[before])) continue;
    std::size_t open = skipBlanks(in + 1);
    if (open >= toks.size() || toks[open].text != "(") continue;
    std::vector<std::string> items;
    std::size_t k = open + 1;
    bool closed = false;
    for (;;) {
      std::size_t end = 0;
      const auto item = listItem(toks, skipBlanks(k), end);
      if (!item) break;
      items.push_back(*item);
      k = skipBlanks(end);
      if (k >= toks.size()) break;
      if (toks[k].text == ")") {
        closed = true;
        break;
      }
      if (toks[k].text != ",") break;
      ++k;
    }
    if (!closed) continue;
    // Nothing that binds tighter may follow: "(...)::text", "(...)[1]".
    const std::size_t after = skipBlanks(k + 1);
    if (after < toks.size() && (toks[after].text == ":" || toks[after].text == "[" || toks[after].text == "."))
      continue;
    std::string column;
    for (std::size_t c = first; c <= col; ++c) column += toks[c].text;
    std::string sql = "(";
    for (std::size_t i = 0; i < items.size(); ++i)
      sql += (i ? (negated ? " AND " : " OR ") : "") + column + (negated ? " <> " : " = ") + items[i];
    sql += ")";
    toks[first].text = std::move(sql);
    for (std::size_t c = first + 1; c <= k; ++c) toks[c].text.clear();
    in = k;
  }
}

Rewritten rewrite(std::string_view in) {
  std::vector<Tok> toks;
  Rewritten out;
  int depth = 0;
  for (std::size_t i = 0; i < in.size();) {
    const char c = in[i];
    std::size_t j = i + 1;
    if (c == '\'' || c == '"') {
      std::string inner;
      while (j < in.size()) {
        if (in[j] == c) {
          if (j + 1 < in.size() && in[j + 1] == c) {
            inner += c;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        inner += in[j++];
      }
      if (c == '"') {  // a quoted name: a word, spelled as the server keeps it
        if (depth == 0) out.words.push_back(inner);
        toks.push_back({std::string(in.substr(i, j - i)), true, depth});
        i = j;
        continue;
      }
    } else if (c == '-' && j < in.size() && in[j] == '-') {
      while (j < in.size() && in[j] != '\n') ++j;
    } else if (c == '/' && j < in.size() && in[j] == '*') {
      const auto end = in.find("*/", j + 1);
      j = end == std::string_view::npos ? in.size() : end + 2;
    } else if (isWordStart(c)) {
      while (j < in.size() && isWordChar(in[j])) ++j;
      Tok t{std::string(in.substr(i, j - i)), true, depth};
      const std::string low = lower(t.text);
      if (std::none_of(out.spellings.begin(), out.spellings.end(),
                       [&](const auto& p) { return p.first == low; }))
        out.spellings.emplace_back(low, t.text);
      if (depth == 0) out.words.push_back(low);
      if (low == "returning") out.hasReturning = true;
      toks.push_back(std::move(t));
      i = j;
      continue;
    } else if (c == '?') {
      toks.push_back({"$" + std::to_string(++out.params), false, depth});
      i = j;
      continue;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      toks.push_back({")", false, depth});
      --depth;
      i = j;
      continue;
    }
    toks.push_back({std::string(in.substr(i, j - i)), false, c == '(' ? depth - 1 : depth});
    i = j;
  }
  // LIKE ... ESCAPE: the pattern runs from LIKE to ESCAPE at one depth.
  for (std::size_t k = 0; k < toks.size(); ++k) {
    if (!toks[k].word || !iequals(toks[k].text, "ESCAPE")) continue;
    std::size_t like = k;
    while (like-- > 0)
      if (toks[like].word && toks[like].depth == toks[k].depth && iequals(toks[like].text, "LIKE"))
        break;
    if (like == static_cast<std::size_t>(-1)) continue;
    std::size_t next = k + 1;
    while (next < toks.size() && (toks[next].text == " " || toks[next].text == "\n" ||
                                  toks[next].text == "\t" || toks[next].text == "\r"))
      ++next;
    if (next >= toks.size()) continue;
    toks[like].text += " lumora.oa_like_escape((";
    toks[k].text = "), ";
    toks[next].text += ")";
  }
  rewriteInLists(toks);
  auto nextSolid = [&](std::size_t k) {
    while (k < toks.size() && (isBlank(toks[k]) || toks[k].text.empty())) ++k;
    return k;
  };
  for (std::size_t k = 0; k < toks.size(); ++k) {
    if (toks[k].text == "*") {
      std::size_t before = k;
      while (before > 0 && (isBlank(toks[before - 1]) || toks[before - 1].text.empty())) --before;
      if (before == 0 || toks[before - 1].text != "(") out.star = true;
    }
    // ON CONFLICT (column): a unique text key is an index on its folded
    // text, which the target must name as the index does.
    if (!toks[k].word || !iequals(toks[k].text, "conflict") || toks[k].depth != 0) continue;
    const std::size_t open = nextSolid(k + 1), column = nextSolid(open + 1), close = nextSolid(column + 1);
    if (close >= toks.size() || toks[open].text != "(" || !toks[column].word || toks[close].text != ")") continue;
    std::string name = toks[column].text;
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
    out.conflictColumn = lower(name);
    toks[open].text = std::string(kConflictTarget);
    for (std::size_t c = open + 1; c <= close; ++c) toks[c].text.clear();
  }
  // The column list of an INSERT: the first '(' after the third word.
  int wordsSeen = 0;
  for (std::size_t k = 0; k < toks.size(); ++k) {
    if (toks[k].word && ++wordsSeen == 3 && out.words.size() >= 3 && out.words[0] == "insert" &&
        out.words[1] == "into") {
      std::size_t open = k + 1;
      while (open < toks.size() && !toks[open].word && toks[open].text.find_first_not_of(" \t\r\n") == std::string::npos)
        ++open;
      if (open < toks.size() && toks[open].text == "(") {
        out.insertColumnList = true;
        for (std::size_t c = open + 1; c < toks.size() && toks[c].text != ")"; ++c) {
          if (!toks[c].word) continue;
          std::string name = toks[c].text;
          if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
          out.insertColumns.push_back(lower(name));
        }
      }
      break;
    }
  }
  for (const Tok& t : toks) out.sql += t.text;
  return out;
}

// ---------------------------------------------------------------- the driver

// How long a statement of this process waits on another session's lock
// (pg::boundLockWaits); 0: as long as it takes.
std::atomic<long long> lockWaitMs{0};
// Whether a refused connection's words keep the server's, the user's and
// the database's names (pg::nameInRefusals).
std::atomic<bool> namesInRefusals{false};

struct PgTarget {
  std::string host, port, dbname, user, password;
  // The lock bound its connections are started with: one of another bound
  // is another connection.
  long long lockMs = 0;
  std::string key() const {
    return host + '\0' + port + '\0' + dbname + '\0' + user + '\0' + password + '\0' + std::to_string(lockMs);
  }
};

PgTarget targetOf(const ConnectionText& t) {
  PgTarget p;
  if (t.database.empty()) throw DbError(kProviderError, "The connection text names no database");
  std::string server = t.server;
  if (!server.empty() && server[0] == '[') {  // [::1]:5432
    const auto close = server.find(']');
    if (close != std::string::npos) {
      p.host = server.substr(1, close - 1);
      if (close + 1 < server.size() && server[close + 1] == ':') p.port = server.substr(close + 2);
    }
  } else {
    const auto colon = server.rfind(':');
    const bool hasPort = colon != std::string::npos && server[0] != '/' &&
                         server.find(':') == colon && colon + 1 < server.size() &&
                         server.find_first_not_of("0123456789", colon + 1) == std::string::npos;
    p.host = hasPort ? server.substr(0, colon) : server;
    if (hasPort) p.port = server.substr(colon + 1);
  }
  p.dbname = t.database;
  p.user = t.uid;
  p.password = t.pwd;
  p.lockMs = lockWaitMs.load();
  return p;
}

bool isStateChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The last line of each refusal, "LOCATION:  auth_failed, auth.c:334" in
// the client's language ("EMPLACEMENT : auth_failed, auth.c : 334", "位置:
// ..."): a label, ":" with any blanks around it, a function, ", ", a C
// file, ":" with any blanks, a line number.
bool isLocationLine(std::string_view line) {
  std::size_t i = 0;
  const auto blanks = [&] {
    while (i < line.size() && isBlank(line[i])) ++i;
  };
  const std::size_t label = i;
  while (i < line.size() && !isBlank(line[i]) && line[i] != ':') ++i;
  if (i == label) return false;
  blanks();
  if (i == line.size() || line[i] != ':') return false;
  ++i;
  blanks();
  const std::size_t function = i;
  while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
  if (i == function || line.substr(i, 2) != ", ") return false;
  i += 2;
  const std::size_t file = i;
  while (i < line.size() && !isBlank(line[i]) && line[i] != ':') ++i;
  if (i - file < 3 || line.substr(i - 2, 2) != ".c") return false;
  blanks();
  if (i == line.size() || line[i] != ':') return false;
  ++i;
  blanks();
  const std::size_t number = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == number) return false;
  blanks();
  return i == line.size();
}

}  // namespace

namespace pg {

// Each refusal reads "<severity>:  <SQLSTATE>: <message>" (the code after
// the severity's two blanks), then DETAIL and HINT lines, then the
// location line.
Refusal readRefusal(std::string_view msg) {
  Refusal out;
  std::size_t start = 0;
  while (start < msg.size()) {
    std::size_t end = msg.find('\n', start);
    if (end == std::string_view::npos) end = msg.size();
    std::string line(msg.substr(start, end - start));
    start = end + 1;
    if (isLocationLine(line)) continue;
    for (std::size_t at = line.find(":  "); at != std::string::npos; at = line.find(":  ", at + 1)) {
      const std::size_t code = at + 3;
      if (code + 7 > line.size() || line.compare(code + 5, 2, ": ") != 0) continue;
      if (!std::all_of(line.begin() + static_cast<long>(code), line.begin() + static_cast<long>(code + 5), isStateChar))
        continue;
      out.attemptStates.push_back(line.substr(code, 5));
      line.erase(code, 7);
      break;
    }
    out.words += line + "\n";
  }
  return out;
}

}  // namespace pg

namespace {

// Connection failures name neither the server nor the account. The client
// library's reason is kept whole, its lines joined into one.
std::string connectFailure(std::string msg, const PgTarget& target) {
  const bool named = namesInRefusals.load();
  for (const std::string* part : {&target.password, &target.user, &target.host, &target.dbname}) {
    if (part->size() < 2 || (named && part != &target.password)) continue;
    for (auto at = msg.find(*part); at != std::string::npos; at = msg.find(*part, at + 3))
      msg.replace(at, part->size(), "***");
  }
  std::string joined;
  std::size_t start = 0;
  while (start <= msg.size()) {
    std::size_t end = msg.find('\n', start);
    if (end == std::string::npos) end = msg.size();
    std::string_view line(msg.data() + start, end - start);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    if (!line.empty()) joined += (joined.empty() ? "" : " ") + std::string(line);
    start = end + 1;
  }
  return "The database could not be opened: " + joined;
}

constexpr int kConnectTimeoutSeconds = 10;

// One connection, made by polling so that the error verbosity is set
// before the server's refusal arrives (libpq gives a failed connection's
// SQLSTATE only in its text): waits on the socket, within the timeout.
PGconn* connectPolled(const char* const* keys, const char* const* values, bool& timedOut) {
  timedOut = false;
  PGconn* c = PQconnectStartParams(keys, values, 0);
  if (!c || PQstatus(c) == CONNECTION_BAD) return c;
  PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectTimeoutSeconds);
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    const int fd = PQsocket(c);
    if (fd < 0) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fd, static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    state = PQconnectPoll(c);
  }
  return c;
}

PGconn* connectTo(const PgTarget& t, const char* dbname) {
  static const std::string zone = hostTimeZone();
  // A kept statement is planned for its values a few times, then once for
  // all values when the server finds that plan no dearer (auto).
  const std::string base =
      "-c search_path=lumora,pg_catalog,lumora_ext -c datestyle=ISO,YMD -c intervalstyle=postgres"
      " -c client_min_messages=warning -c plan_cache_mode=auto" +
      (t.lockMs > 0 ? " -c lock_timeout=" + std::to_string(t.lockMs) : std::string());
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string options =
        attempt == 0 && !zone.empty() ? base + " -c timezone=" + zone : base;
    std::vector<const char*> keys, values;
    auto add = [&](const char* k, const std::string& v) {
      if (v.empty()) return;
      keys.push_back(k);
      values.push_back(v.c_str());
    };
    const std::string db = dbname ? dbname : t.dbname;
    add("host", t.host);
    add("port", t.port);
    add("dbname", db);
    add("user", t.user);
    add("password", t.password);
    const std::string enc = "UTF8", timeout = std::to_string(kConnectTimeoutSeconds), app = "lumora";
    add("client_encoding", enc);
    add("connect_timeout", timeout);
    add("application_name", app);
    add("options", options);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    bool timedOut = false;
    PGconn* c = connectPolled(keys.data(), values.data(), timedOut);
    if (c && !timedOut && PQstatus(c) == CONNECTION_OK) {
      // Statements' failures are read by their fields, in the usual form.
      PQsetErrorVerbosity(c, PQERRORS_DEFAULT);
      PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
      return c;
    }
    const pg::Refusal said = pg::readRefusal(timedOut ? std::string("timeout expired")
                                             : c      ? std::string(PQerrorMessage(c))
                                                      : std::string("out of memory"));
    // A zone the server does not know (invalid value for the parameter),
    // by any attempt: the server's own.
    const DbError refused(kProviderError, connectFailure(said.words, t), said.attemptStates);
    const bool zoneRefused = attempt == 0 && !zone.empty() && refused.anyAttempt("22023");
    PQfinish(c);
    if (!zoneRefused) throw refused;
  }
  throw DbError(kProviderError, "The database could not be opened");
}

struct ResultPtr {
  PGresult* r = nullptr;
  ResultPtr() = default;
  explicit ResultPtr(PGresult* p) : r(p) {}
  ResultPtr(ResultPtr&& o) noexcept : r(std::exchange(o.r, nullptr)) {}
  ResultPtr& operator=(ResultPtr&& o) noexcept {
    if (this != &o) {
      PQclear(r);
      r = std::exchange(o.r, nullptr);
    }
    return *this;
  }
  ~ResultPtr() { PQclear(r); }
  bool ok() const {
    const auto s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
};

// Where a statement may be planned once and kept on its connection as a
// named statement. A kept statement whose result columns change (a
// run-time table gains a column, a select list of '*', a migration that
// widens a column) fails with "cached plan must not change result type":
// those stay unnamed. So do LIKE patterns, which the server folds into a
// constant only when it plans with the pattern at hand. Outside a
// transaction a failure is retried unnamed. In one, a failure would abort
// the page's work: only statements that answer no rows of their own (an
// insert's key is the driver's, of a type no migration changes) are kept
// there. Either way only on a connection whose server session is its own
// (PgDriver::ownSession): behind a pooler in transaction mode the session
// the next exchange reaches may not hold the name.
enum class Keep { Never, OutsideTransactions, Anywhere };

Keep mayKeep(const Rewritten& rw) {
  // Off for the benches that compare with every statement unnamed.
  static const bool off = !keepStatementsSetting();
  const auto& w = rw.words;
  if (off) return Keep::Never;
  if (w.empty() || rw.star) return Keep::Never;
  static constexpr std::string_view kKept[] = {"select", "insert", "update", "delete", "with", "values"};
  if (std::none_of(std::begin(kKept), std::end(kKept), [&](std::string_view k) { return w[0] == k; }))
    return Keep::Never;
  for (const auto& [low, as] : rw.spellings)
    if (low == "like" || low == "ilike" || low == "similar" || low.rfind("oa_lumora_", 0) == 0) return Keep::Never;
  const bool answersNoRows = (w[0] == "insert" || w[0] == "update" || w[0] == "delete") && !rw.hasReturning;
  return answersNoRows ? Keep::Anywhere : Keep::OutsideTransactions;
}

// What a kept statement answered the first time it ran under its name: a
// later answer of another shape is not its own.
struct AnswerShape {
  std::string verb;  // the command tag's first word
  std::vector<Oid> types;
  std::vector<std::string> names;
};

std::string_view verbOf(const PGresult* r) {
  const std::string_view tag = PQcmdStatus(const_cast<PGresult*>(r));
  return tag.substr(0, tag.find(' '));
}

AnswerShape shapeOf(const PGresult* r) {
  AnswerShape s;
  s.verb = std::string(verbOf(r));
  for (int i = 0; i < PQnfields(r); ++i) {
    s.types.push_back(PQftype(r, i));
    s.names.emplace_back(PQfname(r, i));
  }
  return s;
}

// Compared where it lies: each answer of a kept statement is, and copies
// of its names would cost every exchange.
bool hasShape(const PGresult* r, const AnswerShape& s) {
  const int n = PQnfields(r);
  if (verbOf(r) != s.verb || n != static_cast<int>(s.types.size())) return false;
  for (int i = 0; i < n; ++i)
    if (PQftype(r, i) != s.types[i] || s.names[i] != PQfname(r, i)) return false;
  return true;
}

// The part of a kept statement's name that tells this process from every
// other client of the server: a session of a connection pooler serves many
// clients in turn, and a name another could have used would run its
// statement.
const std::string& processNamePart() {
  static const std::string part = [] {
    sys::startSodium();
    return sys::randomHex(6);
  }();
  return part;
}

// The named statements one connection keeps, the most recently used first;
// a statement is kept at its second use, so that one-off texts (lists of
// varying length) do not crowd out the pages' own.
class KeptStatements {
 public:
  static constexpr std::size_t kMost = 100;
  struct Kept {
    std::string name;
    std::vector<Oid> described;  // the parameter types the server chose; empty until asked
    std::optional<AnswerShape> shape;  // from its first run by name
  };
  KeptStatements() {
    static std::atomic<unsigned long long> connections{0};
    prefix_ = "lumora_" + processNamePart() + "_" + std::to_string(++connections) + "_";
  }
  // The kept statement of the key, made the most recent; null for none.
  Kept* find(const std::string& key) {
    const auto it = kept_.find(key);
    if (it == kept_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.at);
    return &it->second.kept;
  }
  // Whether the key was seen before (and so is worth keeping).
  bool seenBefore(const std::string& key) {
    const std::size_t h = std::hash<std::string>{}(key);
    if (seen_.count(h)) return true;
    if (seen_.size() >= 4096) seen_.clear();
    seen_.insert(h);
    return false;
  }
  // Keeps a statement the server has just prepared; returns the name of one
  // that no longer fits, to be let go on the server ("" for none).
  std::string keep(const std::string& key, std::string name) {
    order_.push_front(key);
    kept_[key] = Entry{{std::move(name), {}, {}}, order_.begin()};
    if (kept_.size() <= kMost) return {};
    const std::string last = order_.back();
    std::string gone = std::move(kept_[last].kept.name);
    kept_.erase(last);
    order_.pop_back();
    return gone;
  }
  void forget(const std::string& key) {
    const auto it = kept_.find(key);
    if (it == kept_.end()) return;
    order_.erase(it->second.at);
    kept_.erase(it);
  }
  void clear() {
    kept_.clear();
    order_.clear();
  }
  // Never one used before on any connection of any process: a pooled
  // server session that lacks it says so instead of running another's.
  std::string nextName() { return prefix_ + std::to_string(++made_); }

 private:
  struct Entry {
    Kept kept;
    std::list<std::string>::iterator at;
  };
  std::string prefix_;
  std::unordered_map<std::string, Entry> kept_;
  std::list<std::string> order_;
  std::unordered_set<std::size_t> seen_;
  unsigned long long made_ = 0;
};

// A whole number past 32 bits, which an int4 or int2 parameter cannot take.
bool wide(const Value& v) {
  return v.kind() == Value::Kind::Int && (v.toInt64() > std::numeric_limits<std::int32_t>::max() ||
                                          v.toInt64() < std::numeric_limits<std::int32_t>::min());
}

bool isReadOnlySql(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& w = words[0];
  if (w != "select" && w != "values" && w != "show" && w != "table") return false;
  return std::none_of(words.begin(), words.end(), [](const std::string& x) {
    return x == "into" || x == "insert" || x == "update" || x == "delete" || x == "for";
  });
}

class PgDriver final : public Driver {
 public:
  PgDriver(PGconn* c, PgTarget target, HandleBudget::Seat seat)
      : conn_(c), target_(std::move(target)), seat_(std::move(seat)) {}
  ~PgDriver() override { PQfinish(conn_); }

  std::string name() const override { return "postgresql"; }
  long long run(std::string_view sql, const std::vector<Value>& params,
                std::vector<std::string>* names, std::vector<std::vector<Value>>* rows) override;
  Value lastInsertId(std::string_view table) override {
    const auto it = lastInsert_.find(lower(table));
    return it == lastInsert_.end() ? Value::null() : it->second;
  }
  void begin() override {
    command("BEGIN");
    inTx_ = true;
  }
  void commit() override;
  void rollback() override;
  std::string quoteIdent(std::string_view n) const override { return quoteName(n); }
  std::string columnSql(const ColumnDef& c) const override;
  std::vector<std::string> columnsOf(std::string_view table) override;
  std::string keyColumnOf(std::string_view table) override;
  void addColumn(std::string_view table, const ColumnDef& c) override;
  void alterColumnType(std::string_view table, const ColumnDef& c) override;
  void renameColumn(std::string_view table, std::string_view from, std::string_view to) override;
  void queryReadOnly(std::string_view sql, std::vector<std::string>* names,
                     std::vector<std::vector<Value>>* rows) override;
  std::string rowLocatorSql(std::string_view table) override {
    const std::string& key = keyOf(table);
    return key.empty() ? "ctid" : quoteName(key);
  }
  std::string locatorReturningSql(std::string_view table) override {
    return keyOf(table).empty() ? " RETURNING ctid" : "";
  }
  std::string sameValueSql(std::string_view col, const Value& original) const override {
    const std::string c(col);
    switch (original.kind()) {
      case Value::Kind::Text:  // letter case and blanks count here
        return c + "::text IS NOT DISTINCT FROM ?::text";
      case Value::Kind::Date:
        return c + " IS NOT DISTINCT FROM ?::timestamp";
      default:
        return c + " IS NOT DISTINCT FROM ?";
    }
  }
  void createTable(std::string_view table, const std::vector<ColumnDef>& columns) override;
  std::string indexColumnSql(std::string_view table, std::string_view column) override;
  std::string indexIncludeSql(const std::vector<ColumnDef>& columns) override;
  bool indexLacks(std::string_view name, std::string_view include) override;
  void widenColumn(std::string_view table, const ColumnDef& c) override;
  void lockUntilCommit(long long key) override {
    run("SELECT pg_advisory_xact_lock(?)", {Value(key)}, nullptr, nullptr);
  }
  // ANALYZE counts the rows the open transaction wrote, so its plans see
  // them; it may run inside a transaction block.
  void refreshStatistics(std::string_view table) override {
    run("ANALYZE " + quoteName(table), {}, nullptr, nullptr);
  }

  // Readies the connection for the next page: no transaction left open.
  bool resetForPool();
  const PgTarget& target() const { return target_; }
  // Whether the server closed the connection while it lay idle.
  bool stillOpen() {
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    // An idle connection hears from the server only when it is being
    // closed ("terminating connection"), or at its end of file.
    pollfd p{PQsocket(conn_), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
  }

 private:
  ResultPtr exec(const Rewritten& rw, const std::vector<Value>& params, bool readOnly);
  // `clock`: a pinned time the statement is to see, "" for none (it then
  // sees what syncClock gave the session).
  ResultPtr send(const std::string& sql, const std::vector<Value>& params, bool keep, const std::string& clock);
  // The statement in one exchange that ends in one Sync, after the pinned
  // time (unless "") and, with `describe`, after the server's description
  // of its parameters, by which a wide number goes as int8.
  ResultPtr sendTogether(const std::string& sql, std::vector<Oid> types, const std::vector<const char*>& values,
                         const std::vector<int>& lengths, const std::vector<int>& formats,
                         const std::vector<Value>& params, bool describe, const std::string& clock);
  // The statement run as a kept one, or nullopt when it is to go unnamed.
  std::optional<ResultPtr> sendKept(const std::string& sql, const std::vector<Oid>& types,
                                    const std::vector<const char*>& values, const std::vector<int>& lengths,
                                    const std::vector<int>& formats, const std::vector<Value>& params);
  // Lets a kept statement go on the server, once outside a transaction.
  void letGo(const std::string& name);
  // The ON CONFLICT target that names the unique index of the column.
  const std::string& conflictTarget(const std::string& table, const std::string& column);
  void command(const std::string& sql);  // a statement without parameters, outside run()
  ResultPtr query(const std::string& sql, const std::vector<std::string>& params);
  [[noreturn]] void fail(const PGresult* r) const;
  // Whether a failed statement lost the connection (closed, or the server
  // terminating the session).
  bool lost(const ResultPtr& r) const {
    if (PQstatus(conn_) != CONNECTION_OK) return true;
    const char* state = r.r ? PQresultErrorField(r.r, PG_DIAG_SQLSTATE) : nullptr;
    // 08P01 on a connection still open is a statement the server refused
    // (a bind that does not fit a statement under that name), not a loss.
    if (state && std::strcmp(state, "08P01") == 0) return false;
    return state && (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P0", 4) == 0);
  }
  void reconnect();
  // Whether the server session is this connection's own for its whole
  // life: the process the server names is the one that answered the
  // connection's start. A pooler answers a start with a key of its own,
  // since a cancel it passes on must reach the session its client holds
  // then; asked once a connection.
  bool ownSession() { return ownSession_ ? *ownSession_ : askOwnSession(); }
  bool askOwnSession();
  // Outside a transaction, a connection the server closed while it lay idle
  // is opened again before anything is sent on it.
  void ensureOpen() {
    if (!inTx_ && !serverTx_ && !broken_ && !stillOpen()) reconnect();
  }
  // `pinned`: databaseClockPinned(), asked once a statement.
  void syncClock(bool pinned);
  void forgetSchema() {
    keys_.clear();
    spellings_.clear();
    conflictTargets_.clear();
  }
  const std::string& keyOf(std::string_view table);
  std::string spellingOf(Oid table, int column);
  std::vector<Value> readRow(const PGresult* r, int row) const;

  PGconn* conn_;
  PgTarget target_;
  HandleBudget::Seat seat_;  // given back once the connection is closed
  bool inTx_ = false;
  bool serverTx_ = false;  // the server held a transaction after the last statement
  bool broken_ = false;    // the connection died inside a transaction
  std::string sentNow_;  // the pinned time last given to the server
  std::unordered_map<std::string, std::string> keys_;               // table -> identity column
  std::unordered_map<Oid, std::vector<std::string>> spellings_;     // table -> declared names
  std::unordered_map<std::string, Value> lastInsert_;
  std::unordered_map<std::string, std::string> conflictTargets_;  // table \0 column -> target
  KeptStatements kept_;
  std::vector<std::string> lettingGo_;  // kept names to let go outside a transaction
  bool keepsNothing_ = false;           // the server session lost what it was given
  std::optional<bool> ownSession_;      // once asked (ownSession)
};

void PgDriver::fail(const PGresult* r) const {
  const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string msg = primary ? primary : PQerrorMessage(conn_);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  if (msg.empty()) msg = "The database reported an unknown failure";
  // A lock waited on past the bound carries its code, for the tool that
  // says which table.
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (state && std::strcmp(state, pg::kLockNotGranted) == 0) throw DbError(kProviderError, msg, {state});
  throw DbError(kProviderError, msg);
}

void PgDriver::reconnect() {
  PGconn* fresh = connectTo(target_, nullptr);
  PQfinish(conn_);
  conn_ = fresh;
  sentNow_.clear();
  serverTx_ = false;
  kept_.clear();  // they lived on the old connection
  lettingGo_.clear();
  ownSession_.reset();
}

bool PgDriver::askOwnSession() {
  countRoundTrip();
  ResultPtr r(PQexec(conn_, "SELECT pg_backend_pid()"));
  // A failure says nothing of the session: asked again next time.
  if (!r.ok() || PQntuples(r.r) != 1) return false;
  ownSession_ = std::atoll(PQgetvalue(r.r, 0, 0)) == PQbackendPID(conn_);
  return *ownSession_;
}

void PgDriver::letGo(const std::string& name) {
  if (inTx_ || serverTx_) {
    // A failure there would end the page's transaction: it goes after.
    lettingGo_.push_back(name);
    return;
  }
  countRoundTrip();
  ResultPtr(PQexec(conn_, ("DEALLOCATE " + name).c_str()));
}

std::optional<ResultPtr> PgDriver::sendKept(const std::string& sql, const std::vector<Oid>& types,
                                            const std::vector<const char*>& values,
                                            const std::vector<int>& lengths, const std::vector<int>& formats,
                                            const std::vector<Value>& params) {
  const bool inTx = inTx_ || serverTx_;
  if (!inTx)
    for (std::string name : std::exchange(lettingGo_, {})) letGo(name);
  if (keepsNothing_) return std::nullopt;
  std::string key = sql;
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(types.data()), types.size() * sizeof(Oid));
  KeptStatements::Kept* kept = kept_.find(key);
  if (!kept) {
    if (!kept_.seenBefore(key)) return std::nullopt;
    std::string name = kept_.nextName();
    countRoundTrip();
    ResultPtr made(PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data()));
    // A statement the server refuses is refused the same way unnamed,
    // where its failure is reported; in a transaction, that is now.
    if (!made.ok()) {
      if (inTx || lost(made)) return made;
      return std::nullopt;
    }
    const std::string gone = kept_.keep(key, std::move(name));
    if (!gone.empty()) letGo(gone);
    kept = kept_.find(key);
  }
  if (std::any_of(params.begin(), params.end(), wide)) {
    if (kept->described.empty()) {
      countRoundTrip();
      ResultPtr described(PQdescribePrepared(conn_, kept->name.c_str()));
      if (!described.ok()) return std::nullopt;
      for (std::size_t i = 0; i < params.size(); ++i)
        kept->described.push_back(PQparamtype(described.r, static_cast<int>(i)));
    }
    // Narrower than the value: the unnamed form sends it as int8.
    for (std::size_t i = 0; i < params.size(); ++i)
      if (wide(params[i]) && (kept->described[i] == kInt4Oid || kept->described[i] == kInt2Oid)) return std::nullopt;
  }
  countRoundTrip();
  ResultPtr r(PQexecPrepared(conn_, kept->name.c_str(), static_cast<int>(params.size()), values.data(),
                             lengths.data(), formats.data(), 0));
  if (r.ok()) {
    if (!kept->shape) kept->shape = shapeOf(r.r);
    else if (!hasShape(r.r, *kept->shape)) {
      // Another statement answered to its name: the server session is not
      // the one it was prepared on (a pooler's), and this connection keeps
      // nothing more. Its answer is never handed on.
      kept_.forget(key);
      keepsNothing_ = true;
      if (inTx)
        throw DbError(kProviderError,
                      "A statement kept on the database server was answered by another; nothing was committed");
      return std::nullopt;
    }
    return r;
  }
  if (lost(r)) return r;
  const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
  const std::string name = kept->name;
  kept_.forget(key);
  // 26000: the server session does not hold what this connection prepared
  // (a pooler hands the connection another), so it keeps nothing more.
  // Any other failure may be its own or that of another statement under
  // its name (another's parameters, a plan whose columns changed): it is
  // let go and run unnamed, which gives its own answer or its own failure.
  if (state && std::strcmp(state, "26000") == 0) keepsNothing_ = true;
  else letGo(name);
  if (inTx) return r;
  return std::nullopt;
}

ResultPtr PgDriver::send(const std::string& sql, const std::vector<Value>& params, bool keep,
                         const std::string& clock) {
  std::vector<std::string> texts(params.size());
  std::vector<const char*> values(params.size(), nullptr);
  std::vector<int> lengths(params.size(), 0), formats(params.size(), 0);
  std::vector<Oid> types(params.size(), 0);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    switch (v.kind()) {
      case Value::Kind::Empty:
      case Value::Kind::Null:
        continue;
      case Value::Kind::Bool:
        texts[i] = v.toBool() ? "1" : "0";
        break;
      case Value::Kind::Int:
        texts[i] = std::to_string(v.toInt64());
        break;
      case Value::Kind::Double:
        texts[i] = formatDouble(v.toDouble());
        types[i] = kFloat8Oid;
        break;
      case Value::Kind::Date:
        texts[i] = v.toDate().iso();
        break;
      case Value::Kind::Text:
        values[i] = v.text().c_str();
        lengths[i] = static_cast<int>(v.text().size());
        continue;
      case Value::Kind::Bytes:
        values[i] = v.rawBytes().data();
        lengths[i] = static_cast<int>(v.rawBytes().size());
        formats[i] = 1;
        types[i] = kByteaOid;
        continue;
      case Value::Kind::Array:
        throw DbError(vberr::kTypeMismatch, "An array cannot be a statement parameter");
    }
    values[i] = texts[i].c_str();
    lengths[i] = static_cast<int>(texts[i].size());
  }
  // A whole number past 32 bits where the statement wants an int4 or int2
  // (a key compared with an INT column) would fail to convert; sent as int8
  // it compares unequal to every row, as on SQLite, and a write of it still
  // fails. Only such a statement is described first.
  if (keep)
    if (std::optional<ResultPtr> r = sendKept(sql, types, values, lengths, formats, params)) return std::move(*r);
  const bool describe = std::any_of(params.begin(), params.end(), wide);
  if (describe || !clock.empty())
    return sendTogether(sql, std::move(types), values, lengths, formats, params, describe, clock);
  countRoundTrip();
  return ResultPtr(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), types.data(),
                                values.data(), lengths.data(), formats.data(), 0));
}

// A pooler in transaction mode keeps one server session for a client from
// its first message to the server's answer to a Sync outside a
// transaction: what the statement needs of that session is sent in the
// same exchange, before the one Sync. The unnamed statement described is
// then the statement's own, and the pinned time, set for the exchange's
// transaction only, is left to no one after it.
ResultPtr PgDriver::sendTogether(const std::string& sql, std::vector<Oid> types,
                                 const std::vector<const char*>& values, const std::vector<int>& lengths,
                                 const std::vector<int>& formats, const std::vector<Value>& params,
                                 bool describe, const std::string& clock) {
  const auto failed = [&] { return ResultPtr(PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR)); };
  // The next answer and the end of it; a failure when the connection is gone.
  const auto take = [&] {
    if (PQstatus(conn_) != CONNECTION_OK) return failed();
    ResultPtr r(PQgetResult(conn_));
    if (!r.r) return failed();
    if (PQresultStatus(r.r) != PGRES_PIPELINE_SYNC) PQclear(PQgetResult(conn_));
    return r;
  };
  ResultPtr failure;  // the exchange's first; what follows it is skipped
  const auto note = [&](ResultPtr r) {
    if (!failure.r && !r.ok()) failure = std::move(r);
  };
  const int n = static_cast<int>(params.size());
  int waiting = 0;  // answers sent for and not read
  bool sent = PQenterPipelineMode(conn_) == 1;
  if (!sent) return failed();
  if (!clock.empty()) {
    const char* now = clock.c_str();
    sent = PQsendQueryParams(conn_, "SELECT set_config('lumora.now', $1, true)", 1, nullptr, &now, nullptr,
                             nullptr, 0) == 1;
    waiting += sent;
  }
  if (sent && describe) {
    sent = PQsendPrepare(conn_, "", sql.c_str(), n, types.data()) == 1;
    waiting += sent;
    if (sent) {
      sent = PQsendDescribePrepared(conn_, "") == 1;
      waiting += sent;
    }
    // Answered before the Sync: the session stays the connection's.
    if (sent) countRoundTrip();
    sent = sent && PQsendFlushRequest(conn_) == 1 && PQflush(conn_) == 0;
    if (sent) {
      for (; waiting > 1; --waiting) note(take());
      ResultPtr described = take();
      waiting = 0;
      if (described.ok() && !failure.r)
        for (int i = 0; i < n; ++i) {
          const Oid wanted = PQparamtype(described.r, i);
          if (wide(params[static_cast<std::size_t>(i)]) && (wanted == kInt4Oid || wanted == kInt2Oid))
            types[static_cast<std::size_t>(i)] = kInt8Oid;
        }
      note(std::move(described));
    }
  }
  const bool statement = sent && !failure.r &&
                         PQsendQueryParams(conn_, sql.c_str(), n, types.data(), values.data(), lengths.data(),
                                           formats.data(), 0) == 1;
  waiting += statement;
  countRoundTrip();
  const bool synced = PQpipelineSync(conn_) == 1;
  ResultPtr answer;
  for (; waiting > 0; --waiting) {
    if (waiting == 1 && statement) answer = take();
    else note(take());
  }
  for (int i = 0; synced && i < 4 && PQstatus(conn_) == CONNECTION_OK; ++i) {
    ResultPtr r(PQgetResult(conn_));
    if (r.r && PQresultStatus(r.r) == PGRES_PIPELINE_SYNC) break;
  }
  PQexitPipelineMode(conn_);
  if (failure.r) return failure;
  return answer.r ? std::move(answer) : failed();
}

// A pinned clock is handed to the server, which reads it in oa_now().
void PgDriver::syncClock(bool pinned) {
  std::string now;
  if (pinned) now = databaseNow().iso();
  if (now == sentNow_) return;
  countRoundTrip();
  ResultPtr r(PQexecParams(conn_, "SELECT set_config('lumora.now', $1, false)", 1, nullptr,
                           std::vector<const char*>{now.c_str()}.data(), nullptr, nullptr, 0));
  if (!r.ok()) fail(r.r);
  sentNow_ = now;
}

// Runs a statement. A connection found closed before the statement is
// opened again; one lost during a read outside a transaction is opened again
// and the read repeated once. A write or a transaction that lost its
// connection is reported: the server rolls back what it had not committed.
ResultPtr PgDriver::exec(const Rewritten& rw, const std::vector<Value>& params, bool readOnly) {
  if (broken_)
    throw DbError(kProviderError,
                  "The connection to the database was lost; the transaction was rolled back");
  const bool inTx = inTx_ || serverTx_;
  ensureOpen();
  const Keep keep = mayKeep(rw);
  // Named statements and the pinned time serve later exchanges only on a
  // session of the connection's own; behind a pooler nothing is left in
  // one, and a pinned time goes with each statement. Whether the session
  // is the connection's own is asked once a connection.
  const bool pinned = databaseClockPinned();
  const bool own = (keep != Keep::Never || pinned || !sentNow_.empty()) && ownSession();
  std::string clock;
  if (own) syncClock(pinned);
  else if (pinned) clock = databaseNow().iso();
  const bool kept = own && (keep == Keep::Anywhere || (keep == Keep::OutsideTransactions && !inTx));
  ResultPtr r = send(rw.sql, params, kept, clock);
  if (PQstatus(conn_) == CONNECTION_OK) serverTx_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
  if (r.ok() || !lost(r)) return r;
  // The connection is gone.
  try {
    reconnect();
  } catch (const DbError&) {
    if (inTx) broken_ = true;
    throw DbError(kProviderError, "The connection to the database was lost and cannot be opened again");
  }
  if (inTx) {
    broken_ = true;
    throw DbError(kProviderError,
                  "The connection to the database was lost; the transaction was rolled back");
  }
  if (!readOnly)
    throw DbError(kProviderError,
                  "The connection to the database was lost while a change was written; "
                  "it was not confirmed");
  if (clock.empty()) syncClock(pinned);
  r = send(rw.sql, params, false, clock);
  if (PQstatus(conn_) == CONNECTION_OK) serverTx_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
  if (!r.ok() && lost(r))
    throw DbError(kProviderError, "The connection to the database was lost, and again when the read was repeated");
  return r;
}

void PgDriver::command(const std::string& sql) {
  if (broken_)
    throw DbError(kProviderError,
                  "The connection to the database was lost; the transaction was rolled back");
  ensureOpen();
  countRoundTrip();
  ResultPtr r(PQexec(conn_, sql.c_str()));
  if (!r.ok()) fail(r.r);
}

ResultPtr PgDriver::query(const std::string& sql, const std::vector<std::string>& params) {
  ensureOpen();
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p.c_str());
  countRoundTrip();
  ResultPtr r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0));
  if (!r.ok()) fail(r.r);
  return r;
}

void PgDriver::commit() {
  if (broken_) {
    throw DbError(kProviderError,
                  "The connection to the database was lost; the transaction was rolled back");
  }
  countRoundTrip();
  ResultPtr r(PQexec(conn_, "COMMIT"));
  inTx_ = false;
  serverTx_ = false;
  if (!r.ok()) {
    sentNow_.clear();
    fail(r.r);
  }
  // A transaction that failed inside ends in a rollback, not a commit.
  if (std::strcmp(PQcmdStatus(r.r), "COMMIT") != 0) {
    sentNow_.clear();
    throw DbError(kProviderError, "The transaction was rolled back; nothing was committed");
  }
}

void PgDriver::rollback() {
  inTx_ = false;
  serverTx_ = false;
  sentNow_.clear();  // set_config inside the transaction is undone too
  if (broken_) {
    broken_ = false;
    return;
  }
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
  countRoundTrip();
  ResultPtr r(PQexec(conn_, "ROLLBACK"));
  if (!r.ok() && PQstatus(conn_) == CONNECTION_OK) fail(r.r);
}

bool PgDriver::resetForPool() {
  inTx_ = false;
  serverTx_ = false;
  if (broken_ || PQstatus(conn_) != CONNECTION_OK) return false;
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    ResultPtr r(PQexec(conn_, "ROLLBACK"));
    sentNow_.clear();
  }
  return PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

const std::string& PgDriver::keyOf(std::string_view table) {
  const std::string low = lower(table);
  if (auto it = keys_.find(low); it != keys_.end()) return it->second;
  ResultPtr r = query(
      "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = to_regclass($1)"
      " AND a.attnum > 0 AND NOT a.attisdropped AND a.attidentity <> '' ORDER BY a.attnum LIMIT 1",
      {quoteName(table)});
  return keys_[low] = PQntuples(r.r) > 0 ? PQgetvalue(r.r, 0, 0) : "";
}

// The declared spelling of a result column that comes from a table.
std::string PgDriver::spellingOf(Oid table, int column) {
  if (column <= 0) return {};  // a system column (ctid) or an expression
  auto it = spellings_.find(table);
  if (it == spellings_.end() || column >= static_cast<int>(it->second.size()) ||
      it->second[column].empty()) {
    ResultPtr r = query(
        "SELECT a.attnum, a.attname, col_description(a.attrelid, a.attnum) FROM pg_attribute a"
        " WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
        {std::to_string(table)});
    std::vector<std::string> names;
    for (int i = 0; i < PQntuples(r.r); ++i) {
      const int n = std::atoi(PQgetvalue(r.r, i, 0));
      if (n >= static_cast<int>(names.size())) names.resize(n + 1);
      const std::string attname = PQgetvalue(r.r, i, 1);
      const std::string note = PQgetvalue(r.r, i, 2);
      names[n] = !note.empty() && iequals(note, attname) ? note : attname;
    }
    if (spellings_.size() > 512) spellings_.clear();
    it = spellings_.insert_or_assign(table, std::move(names)).first;
  }
  return column < static_cast<int>(it->second.size()) ? it->second[column] : std::string();
}

std::vector<Value> PgDriver::readRow(const PGresult* r, int row) const {
  const int n = PQnfields(r);
  std::vector<Value> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    if (PQgetisnull(r, row, i)) {
      out.push_back(Value::null());
      continue;
    }
    const char* s = PQgetvalue(r, row, i);
    const auto len = static_cast<std::size_t>(PQgetlength(r, row, i));
    switch (PQftype(r, i)) {
      case kBoolOid:  // 1 and 0, as the embedded engine gives comparisons
        out.emplace_back(s[0] == 't' ? 1LL : 0LL);
        break;
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid:
      case kOidOid:
        out.emplace_back(std::strtoll(s, nullptr, 10));
        break;
      case kFloat4Oid:
      case kFloat8Oid:
        out.emplace_back(std::strtod(s, nullptr));
        break;
      case kNumericOid:
        if (std::strpbrk(s, ".eEN") == nullptr && len < 19)
          out.emplace_back(std::strtoll(s, nullptr, 10));
        else
          out.emplace_back(std::strtod(s, nullptr));
        break;
      case kDateOid:
      case kTimestampOid:
      case kTimestampTzOid:
        if (const auto d = parseTimestamp({s, len}))
          out.emplace_back(*d);
        else
          out.emplace_back(std::string(s, len));
        break;
      case kByteaOid:
        out.push_back(Value::bytes(decodeBytea(s, len)));
        break;
      default:
        out.emplace_back(std::string(s, len));
    }
  }
  return out;
}

long long PgDriver::run(std::string_view sql, const std::vector<Value>& params,
                        std::vector<std::string>* names, std::vector<std::vector<Value>>* rows) {
  Rewritten rw = rewrite(sql);
  if (rw.params != static_cast<int>(params.size()))
    throw DbError(kProviderError, "The statement has " + std::to_string(rw.params) +
                                      " parameters, " + std::to_string(params.size()) +
                                      " values were given");
  const auto& w = rw.words;
  const bool ddl = !w.empty() && (w[0] == "create" || w[0] == "alter" || w[0] == "drop");
  if (ddl) forgetSchema();
  if (!rw.conflictColumn.empty()) {
    const auto at = rw.sql.find(kConflictTarget);
    const std::string target =
        w.size() >= 3 && w[0] == "insert" ? conflictTarget(w[2], rw.conflictColumn) : quoteName(rw.conflictColumn);
    rw.sql.replace(at, kConflictTarget.size(), "(" + target + ")");
  }
  // INSERT INTO t ...: the new row's key comes back with the insert.
  std::string insertTable, insertKey;
  bool explicitKey = false;
  if (w.size() >= 3 && w[0] == "insert" && w[1] == "into" && !rw.hasReturning) {
    insertTable = w[2];
    insertKey = keyOf(insertTable);
    const std::string locator = insertKey.empty() ? "ctid" : quoteName(insertKey);
    while (!rw.sql.empty() && (rw.sql.back() == ';' || rw.sql.back() == ' ' || rw.sql.back() == '\n'))
      rw.sql.pop_back();
    rw.sql += " RETURNING " + locator;
    // A key given by the statement moves the identity counter past it.
    if (!insertKey.empty())
      explicitKey = rw.insertColumnList
                        ? std::find(rw.insertColumns.begin(), rw.insertColumns.end(), insertKey) !=
                              rw.insertColumns.end()
                        : std::find(w.begin(), w.end(), "default") == w.end();
  }
  ResultPtr r = exec(rw, params, isReadOnlySql(w));
  if (!r.ok()) fail(r.r);
  const int nf = PQnfields(r.r);
  const int nt = PQntuples(r.r);
  if (!insertTable.empty()) {
    if (nt > 0) lastInsert_[insertTable] = readRow(r.r, nt - 1)[0];
    if (explicitKey && nt > 0) {
      const std::string t = quoteName(insertTable), k = quoteName(insertKey);
      query("SELECT setval(s, m, true) FROM (SELECT pg_get_serial_sequence($1, $2) AS s,"
            " (SELECT max(" + k + ") FROM " + t + ") AS m) x WHERE m IS NOT NULL"
            " AND m > coalesce(pg_sequence_last_value(s::regclass), 0)",
            {t, insertKey});
    }
    const char* changed = PQcmdTuples(r.r);
    return changed && *changed ? std::atoll(changed) : 0;
  }
  if (names != nullptr) {
    names->clear();
    names->reserve(nf);
    for (int i = 0; i < nf; ++i) {
      // A table's column as the table declares it, an alias or an
      // expression as the statement spells it.
      const std::string got = PQfname(r.r, i);
      std::string spelled;
      if (PQftable(r.r, i) != InvalidOid) spelled = spellingOf(PQftable(r.r, i), PQftablecol(r.r, i));
      if (!iequals(spelled, got)) {
        spelled.clear();
        for (const auto& [low, as] : rw.spellings)
          if (low == got) spelled = as;
      }
      names->push_back(spelled.empty() || !iequals(spelled, got) ? got : spelled);
    }
  }
  if (rows != nullptr) {
    rows->reserve(rows->size() + nt);
    for (int i = 0; i < nt; ++i) rows->push_back(readRow(r.r, i));
  }
  if (PQresultStatus(r.r) == PGRES_TUPLES_OK && !w.empty() && w[0] != "update" &&
      w[0] != "delete" && w[0] != "insert")
    return 0;
  const char* changed = PQcmdTuples(r.r);
  return changed && *changed ? std::atoll(changed) : 0;
}

std::string defaultSqlFor(const std::string& neutral) {
  if (iequals(neutral, "NOW")) return "lumora.oa_now()";
  const bool number = !neutral.empty() && neutral.find_first_not_of("+-0123456789.") == std::string::npos;
  const bool text = neutral.size() >= 2 && neutral.front() == '\'' && neutral.back() == '\'';
  if (number || text) return neutral;
  throw DbError(kProviderError, "A column default must be a number, a quoted text or NOW");
}

std::string typeSql(const ColumnDef& c, const std::string& q) {
  switch (c.type) {
    case ColumnType::Identity:
      return "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    case ColumnType::Int:
      return "integer";
    case ColumnType::BigInt:
      return "bigint";
    case ColumnType::Float:
      return "double precision";
    case ColumnType::VarChar:
      return "citext CHECK (char_length(" + q + ") <= " + std::to_string(c.width) + ")";
    case ColumnType::Text:
      return "citext";
    case ColumnType::DateTime:
      return "timestamp(0)";
    case ColumnType::Image:
      return "bytea";
    case ColumnType::Bit:
      return "smallint";
  }
  return "citext";
}

std::string PgDriver::columnSql(const ColumnDef& c) const {
  const std::string q = quoteName(c.name);
  std::string s = q + " " + typeSql(c, q);
  if (c.type == ColumnType::Identity) return s;
  if (c.notNull) s += " NOT NULL";
  if (c.defaultSql) s += " DEFAULT " + defaultSqlFor(*c.defaultSql);
  return s;
}

// Unique text keys compare as '=' does: an index on the folded text.
std::string keyExpression(const ColumnDef& c) {
  const std::string q = quoteName(c.name);
  return c.type == ColumnType::VarChar || c.type == ColumnType::Text
             ? "(rtrim(lower(" + q + "::text)))"
             : q;
}

// The statements that go with a new column: its unique key and the note of
// its declared spelling (the server folds names to lower case).
std::string columnExtras(std::string_view table, const ColumnDef& c) {
  std::string s;
  if (c.unique && c.type != ColumnType::Identity)
    s += "CREATE UNIQUE INDEX ON " + quoteName(table) + " (" + keyExpression(c) + ");\n";
  if (lower(c.name) != c.name)
    s += "COMMENT ON COLUMN " + quoteName(table) + "." + quoteName(c.name) + " IS " +
         quoteLiteral(c.name) + ";\n";
  return s;
}

void PgDriver::createTable(std::string_view table, const std::vector<ColumnDef>& columns) {
  std::string sql = "CREATE TABLE " + quoteName(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columnSql(columns[i]);
  sql += ");\n";
  for (const auto& c : columns) sql += columnExtras(table, c);
  forgetSchema();
  command(sql);  // one implicit transaction: all of it or nothing
}

void PgDriver::addColumn(std::string_view table, const ColumnDef& c) {
  forgetSchema();
  command("ALTER TABLE " + quoteName(table) + " ADD COLUMN " + columnSql(c) + ";\n" +
          columnExtras(table, c));
}

void PgDriver::alterColumnType(std::string_view table, const ColumnDef& c) {
  if (c.type == ColumnType::Identity)
    throw DbError(kProviderError, "A column cannot be changed into a key column");
  forgetSchema();
  const std::string t = quoteName(table), q = quoteName(c.name);
  ResultPtr checks = query(
      "SELECT conname FROM pg_constraint k JOIN pg_attribute a ON a.attrelid = k.conrelid"
      " AND a.attnum = ANY (k.conkey) WHERE k.conrelid = to_regclass($1) AND k.contype = 'c'"
      " AND a.attname = $2 AND array_length(k.conkey, 1) = 1",
      {t, lower(c.name)});
  if (columnsOf(table).empty())
    throw DbError(kProviderError, "No table named " + std::string(table));
  std::string sql;
  for (int i = 0; i < PQntuples(checks.r); ++i)
    sql += "ALTER TABLE " + t + " DROP CONSTRAINT " + quoteName(PQgetvalue(checks.r, i, 0)) + ";\n";
  ColumnDef plain = c;
  const std::string type = typeSql(plain, q);
  const std::string bare = type.substr(0, type.find(" CHECK"));
  sql += "ALTER TABLE " + t + " ALTER COLUMN " + q + " DROP DEFAULT;\n";
  sql += "ALTER TABLE " + t + " ALTER COLUMN " + q + " TYPE " + bare + " USING " + q + "::" +
         (bare == "citext" ? "text::citext" : bare) + ";\n";
  if (c.type == ColumnType::VarChar)
    sql += "ALTER TABLE " + t + " ADD CHECK (char_length(" + q + ") <= " + std::to_string(c.width) +
           ");\n";
  sql += "ALTER TABLE " + t + " ALTER COLUMN " + q + (c.notNull ? " SET" : " DROP") + " NOT NULL;\n";
  if (c.defaultSql)
    sql += "ALTER TABLE " + t + " ALTER COLUMN " + q + " SET DEFAULT " + defaultSqlFor(*c.defaultSql) +
           ";\n";
  if (c.unique) sql += "CREATE UNIQUE INDEX ON " + t + " (" + keyExpression(c) + ");\n";
  command(sql);
}

// The server folds names to lower case; the declared spelling lives in the
// column's note, which moves with the new name.
void PgDriver::renameColumn(std::string_view table, std::string_view from, std::string_view to) {
  forgetSchema();
  const std::string t = quoteName(table);
  std::string sql;
  if (lower(from) != lower(to))
    sql += "ALTER TABLE " + t + " RENAME COLUMN " + quoteName(from) + " TO " + quoteName(to) + ";\n";
  sql += "COMMENT ON COLUMN " + t + "." + quoteName(to) + " IS " +
         (lower(to) != to ? quoteLiteral(to) : std::string("NULL")) + ";\n";
  command(sql);
}

// One statement through the extended protocol (which takes no second
// statement), in a transaction of its own that the server keeps read-only.
void PgDriver::queryReadOnly(std::string_view sql, std::vector<std::string>* names,
                             std::vector<std::vector<Value>>* rows) {
  if (inTx_ || serverTx_)
    throw ReadOnlyRefused(kProviderError, "A stored statement is not run inside a transaction");
  std::size_t at = sql.find_first_not_of(" \t\r\n(");
  std::size_t end = at == std::string_view::npos ? at : sql.find_first_of(" \t\r\n(*", at);
  const std::string first =
      at == std::string_view::npos ? "" : lower(sql.substr(at, end == std::string_view::npos ? end : end - at));
  if (first != "select" && first != "with")
    throw ReadOnlyRefused(kProviderError, "Only a SELECT statement can be run here");
  if (rewrite(sql).params != 0)
    throw ReadOnlyRefused(kProviderError, "A stored statement takes no parameters");
  command("BEGIN TRANSACTION READ ONLY");
  inTx_ = true;
  try {
    run(sql, {}, names, rows);
  } catch (const DbError& e) {
    rollback();
    // 25006: read_only_sql_transaction; 0A000: feature_not_supported
    // (several statements); 42601 at the second statement reads the same.
    const std::string m = lower(e.what());
    if (m.find("read-only") != std::string::npos || m.find("multiple commands") != std::string::npos)
      throw ReadOnlyRefused(kProviderError, e.what());
    throw;
  }
  rollback();
}

std::vector<std::string> PgDriver::columnsOf(std::string_view table) {
  ResultPtr r = query(
      "SELECT a.attname, col_description(a.attrelid, a.attnum) FROM pg_attribute a"
      " WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped"
      " ORDER BY a.attnum",
      {quoteName(table)});
  std::vector<std::string> out;
  for (int i = 0; i < PQntuples(r.r); ++i) {
    const std::string name = PQgetvalue(r.r, i, 0), note = PQgetvalue(r.r, i, 1);
    out.push_back(!note.empty() && iequals(note, name) ? note : name);
  }
  return out;
}

std::string PgDriver::keyColumnOf(std::string_view table) {
  const std::string key = keyOf(table);
  if (key.empty()) return {};
  for (const auto& c : columnsOf(table))
    if (iequals(c, key)) return c;
  return key;
}

void PgDriver::widenColumn(std::string_view table, const ColumnDef& c) {
  if (c.type != ColumnType::BigInt) return;
  ResultPtr r = query(
      "SELECT format_type(a.atttypid, NULL) FROM pg_attribute a WHERE a.attrelid = to_regclass($1)"
      " AND a.attname = $2 AND NOT a.attisdropped",
      {quoteName(table), lower(c.name)});
  if (PQntuples(r.r) == 0) return;
  const std::string type = PQgetvalue(r.r, 0, 0);
  if (type != "integer" && type != "smallint") return;
  forgetSchema();
  command("ALTER TABLE " + quoteName(table) + " ALTER COLUMN " + quoteName(c.name) + " TYPE bigint");
}

const std::string& PgDriver::conflictTarget(const std::string& table, const std::string& column) {
  const std::string key = table + '\0' + column;
  if (const auto it = conflictTargets_.find(key); it != conflictTargets_.end()) return it->second;
  return conflictTargets_[key] = indexColumnSql(table, column);
}

std::string PgDriver::indexColumnSql(std::string_view table, std::string_view column) {
  ResultPtr r = query(
      "SELECT format_type(a.atttypid, NULL) FROM pg_attribute a WHERE a.attrelid = to_regclass($1)"
      " AND a.attname = $2 AND NOT a.attisdropped",
      {quoteName(table), lower(column)});
  const bool text = PQntuples(r.r) > 0 && std::string(PQgetvalue(r.r, 0, 0)).find("citext") !=
                                              std::string::npos;
  return text ? "(rtrim(lower(" + quoteName(column) + "::text)))" : quoteName(column);
}

// A text column is indexed as its folded text, which the planner cannot
// turn back into the column: carried beside the keys, a query that reads
// and compares only indexed columns skips the table (a late page counted
// off the index). Only short text is carried: an index entry holds at
// most about 2,700 bytes, and a carried column counts twice (key and copy).
std::string PgDriver::indexIncludeSql(const std::vector<ColumnDef>& columns) {
  constexpr int kMostCarriedCharacters = 300;  // 2 x 300 x 4 bytes of UTF-8 at most
  std::string names;
  int width = 0;
  for (const ColumnDef& c : columns) {
    if (c.type == ColumnType::Text) return {};
    if (c.type != ColumnType::VarChar) continue;
    if (c.width <= 0 || (width += c.width) > kMostCarriedCharacters) return {};
    names += (names.empty() ? "" : ", ") + quoteName(c.name);
  }
  return names.empty() ? std::string() : " INCLUDE (" + names + ")";
}

bool PgDriver::indexLacks(std::string_view name, std::string_view include) {
  ResultPtr r = query("SELECT pg_get_indexdef(to_regclass($1))", {quoteName(name)});
  if (PQntuples(r.r) == 0 || PQgetisnull(r.r, 0, 0)) return false;
  return std::string_view(PQgetvalue(r.r, 0, 0)).find(" INCLUDE (") == std::string_view::npos && !include.empty();
}

// ---------------------------------------------------------------- pool

class PgPool : public std::enable_shared_from_this<PgPool> {
 public:
  std::unique_ptr<Connection> open(const PgTarget& t);
  void giveBack(std::unique_ptr<Driver> d);
  void closeIdle(const std::string& database);
  void shrink();
  void closeLingering() { idle_.closeLingering(); }

 private:
  void ensureSetUp(PGconn* c, const PgTarget& t);
  // An idle connection to the target, or a new one within the bound.
  std::unique_ptr<PgDriver> handleFor(const PgTarget& t);
  std::mutex m_;  // over ready_
  IdleHandles<PgDriver> idle_{64};
  std::set<std::string> ready_;  // databases whose functions are current
};

void PgPool::ensureSetUp(PGconn* c, const PgTarget& t) {
  {
    std::lock_guard lock(m_);
    if (ready_.count(t.key())) return;
  }
  auto mark = [&] {
    ResultPtr r(PQexec(c, "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace"
                          " WHERE nspname = 'lumora'"));
    return r.ok() && PQntuples(r.r) == 1 ? std::string(PQgetvalue(r.r, 0, 0)) : std::string();
  };
  if (mark() != setupMark()) {
    ResultPtr r(PQexec(c, setupSql().c_str()));
    if (!r.ok()) {
      const char* primary = PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY);
      const std::string msg = std::string("The database could not be prepared: ") +
                              (primary ? primary : "unknown failure");
      ResultPtr(PQexec(c, "ROLLBACK"));
      throw DbError(kProviderError, msg);
    }
  }
  std::lock_guard lock(m_);
  ready_.insert(t.key());
}

std::unique_ptr<PgDriver> PgPool::handleFor(const PgTarget& t) {
  using Choice = IdleHandles<PgDriver>::Choice;
  const std::string key = t.key();
  return handleWithinBound<PgDriver>(
      [&] {
        return std::move(idle_.take([&](PgDriver& candidate, bool found) {
          if (found || candidate.target().key() != key) return Choice::skip;
          return candidate.stillOpen() ? Choice::take : Choice::drop;
        }).handle);
      },
      [&](HandleBudget::Seat seat) {
        PGconn* c = connectTo(t, nullptr);
        try {
          ensureSetUp(c, t);
        } catch (...) {
          PQfinish(c);
          throw;
        }
        return std::make_unique<PgDriver>(c, t, std::move(seat));
      },
      [&] { return idle_.dropOldest([&](const PgDriver& d) { return d.target().key() != key; }); });
}

std::unique_ptr<Connection> PgPool::open(const PgTarget& t) {
  std::weak_ptr<PgPool> self = weak_from_this();
  auto conn = pooledConnection(handleFor(t), self);
  // While its page waits on slow work the connection serves others.
  conn->setHandBackHooks({[self](std::unique_ptr<Driver> driver) {
                            if (auto pool = self.lock()) pool->giveBack(std::move(driver));
                          },
                          [self, t]() -> std::unique_ptr<Driver> {
                            auto pool = self.lock();
                            if (!pool) throw DbError(kProviderError, "The database pool has closed");
                            return pool->handleFor(t);
                          }});
  return conn;
}

void PgPool::giveBack(std::unique_ptr<Driver> d) {
  auto* pd = dynamic_cast<PgDriver*>(d.get());
  // Past the bound (a page's second connection), it closes.
  if (pd == nullptr || !pd->resetForPool() || HandleBudget::process().over()) return;
  d.release();
  std::unique_ptr<PgDriver> handle(pd);
  idle_.keep(std::move(handle));
}

void PgPool::shrink() { idle_.shrink(kQuietIdleHandles, [](PgDriver&) {}); }

void PgPool::closeIdle(const std::string& database) {
  idle_.drop([&](const PgDriver& d) { return d.target().dbname == database; });
  std::lock_guard lock(m_);
  for (auto it = ready_.begin(); it != ready_.end();)
    it = it->find(std::string(1, '\0') + database + '\0') != std::string::npos ? ready_.erase(it)
                                                                               : std::next(it);
}

PgPool& pool() {
  static const std::shared_ptr<PgPool> p = std::make_shared<PgPool>();
  return *p;
}

}  // namespace

std::unique_ptr<Connection> openPgConnection(const ConnectionText& t) {
  return pool().open(targetOf(t));
}

namespace pg {

void runOnServer(const ConnectionText& server, const std::string& sql) {
  ConnectionText t = server;
  t.database = "postgres";
  const PgTarget target = targetOf(t);
  PGconn* c = connectTo(target, "postgres");
  ResultPtr r(PQexec(c, sql.c_str()));
  if (!r.ok()) {
    const char* primary = PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY);
    const std::string msg = primary ? primary : PQerrorMessage(c);
    PQfinish(c);
    throw DbError(kProviderError, msg);
  }
  PQfinish(c);
}

void runOnDatabase(const ConnectionText& t, const std::string& sql) {
  PGconn* c = connectTo(targetOf(t), nullptr);
  ResultPtr r(PQexec(c, sql.c_str()));
  if (!r.ok()) {
    const char* primary = PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY);
    const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
    const std::string msg = primary ? primary : PQerrorMessage(c);
    std::vector<std::string> states;
    if (state) states.emplace_back(state);
    PQfinish(c);
    throw StatementRefused(kProviderError, msg, std::move(states));
  }
  PQfinish(c);
}

void boundLockWaits(std::chrono::milliseconds bound) { lockWaitMs = std::max<long long>(0, bound.count()); }
std::chrono::milliseconds lockWaitBound() { return std::chrono::milliseconds(lockWaitMs.load()); }

void nameInRefusals(bool on) { namesInRefusals = on; }

std::vector<std::vector<std::string>> queryOnServer(const ConnectionText& server,
                                                    const std::string& sql,
                                                    const std::vector<std::string>& params) {
  ConnectionText t = server;
  t.database = "postgres";
  const PgTarget target = targetOf(t);
  PGconn* c = connectTo(target, "postgres");
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  ResultPtr r(PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0));
  if (!r.ok()) {
    const char* primary = PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY);
    const std::string msg = primary ? primary : PQerrorMessage(c);
    PQfinish(c);
    throw DbError(kProviderError, msg);
  }
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < PQntuples(r.r); ++i) {
    std::vector<std::string> row;
    for (int j = 0; j < PQnfields(r.r); ++j) row.emplace_back(PQgetvalue(r.r, i, j));
    rows.push_back(std::move(row));
  }
  PQfinish(c);
  return rows;
}

ServerLogin loginOf(const ConnectionText& t) {
  ConnectionText named = t;
  if (named.database.empty()) named.database = "postgres";
  const PgTarget p = targetOf(named);
  return {p.host, p.port, p.user, p.password};
}

void closeIdle(const std::string& database) { pool().closeIdle(database); }

void releaseIdle() { pool().shrink(); }

void closeLingering() { pool().closeLingering(); }

std::string ensureTemplate(const ConnectionText& server, const std::string& name,
                           const std::function<void(Connection&)>& fill) {
  ConnectionText t = server;
  t.database = "postgres";
  const PgTarget target = targetOf(t);
  {
    PGconn* c = connectTo(target, "postgres");
    ResultPtr r(PQexecParams(c, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                             std::vector<const char*>{name.c_str()}.data(), nullptr, nullptr, 0));
    const bool exists = r.ok() && PQntuples(r.r) == 1;
    PQfinish(c);
    if (exists) return name;
  }
  const std::string building = name.substr(0, 40) + "_b" + std::to_string(::getpid());
  runOnServer(server, "DROP DATABASE IF EXISTS " + quoteName(building));
  runOnServer(server, "CREATE DATABASE " + quoteName(building) + " TEMPLATE template0");
  try {
    ConnectionText b = server;
    b.database = building;
    {
      auto conn = openPgConnection(b);
      fill(*conn);
    }
    closeIdle(building);
    runOnServer(server, "ALTER DATABASE " + quoteName(building) + " RENAME TO " + quoteName(name));
  } catch (const DbError&) {
    closeIdle(building);
    runOnServer(server, "DROP DATABASE IF EXISTS " + quoteName(building) + " WITH (FORCE)");
    // Another process finished first: its template serves as well.
    PGconn* c = connectTo(target, "postgres");
    ResultPtr r(PQexecParams(c, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                             std::vector<const char*>{name.c_str()}.data(), nullptr, nullptr, 0));
    const bool exists = r.ok() && PQntuples(r.r) == 1;
    PQfinish(c);
    if (!exists) throw;
  }
  return name;
}

int setupVersion() { return kSetupVersion; }

std::string rewriteSql(std::string_view sql) {
  Rewritten rw = rewrite(sql);
  if (!rw.conflictColumn.empty())
    rw.sql.replace(rw.sql.find(kConflictTarget), kConflictTarget.size(), "(" + quoteName(rw.conflictColumn) + ")");
  return rw.sql;
}

std::optional<ConnectionText> testServerFromEnvironment() {
  const char* engine = std::getenv("LUMORA_TEST_DB");
  if (engine == nullptr || std::string_view(engine) != "postgresql") return std::nullopt;
  const char* params = std::getenv("LUMORA_TEST_PG");
  ConnectionText t;
  t.driver = "postgresql";
  std::string host = "127.0.0.1", port;
  std::string_view rest = params ? params : "";
  while (!rest.empty()) {
    const auto end = rest.find(' ');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key(part.substr(0, eq)), value(part.substr(eq + 1));
    if (key == "host") host = value;
    if (key == "port") port = value;
    if (key == "user") t.uid = value;
    if (key == "password") t.pwd = value;
  }
  t.server = port.empty() ? host : host + ":" + port;
  return t;
}

}  // namespace pg
}  // namespace lumora::db
