"""The embedded database of a bench server, opened the way the server opens
it: with the text collation OA (letter case and trailing blanks ignored)
and the clock function its column defaults call."""
import sqlite3


def _oa(a, b):
    a, b = a.rstrip(" ").lower(), b.rstrip(" ").lower()
    return (a > b) - (a < b)


def connect(path):
    c = sqlite3.connect(path)
    c.create_collation("OA", _oa)
    c.create_function("oa_now", 0, lambda: "2025-01-01 00:00:00")
    return c


def print_plan(c, name, sql):
    """Prints the engine's plan of one statement under its name."""
    print(name)
    for row in c.execute("EXPLAIN QUERY PLAN " + sql):
        print("  " + " | ".join(str(x) for x in row))


def start_at_a_point(c, numbers, handler="clerk"):
    """Gives each help-desk request of the numbers one work point of the
    handler and puts the request there, as a started flow leaves it."""
    for n in numbers:
        p = c.execute("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
                      " VALUES (?, 1, ?, '0', '1', 1)", (n, handler)).lastrowid
        c.execute("INSERT INTO QA_PointHandler (PointID, Account) VALUES (?, ?)", (p, handler))
        c.execute("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = ?", (p, n))


def number_checks(c):
    """Gives the checked stock-in and stock-out lines of bill lines written
    directly their place in each material's check order, by check time and
    key, as the server's upgrade numbers stored lines."""
    c.execute("UPDATE CS_MaterialVar SET CheckSeq = o.n FROM (SELECT CSID, ROW_NUMBER() OVER"
              " (PARTITION BY CS_Number ORDER BY CASE WHEN HSDate IS NULL THEN 0 ELSE 1 END, HSDate, CSID) AS n"
              " FROM CS_MaterialVar WHERE OutOrIn IN ('0', '1') AND FinanceMan <> '') o"
              " WHERE o.CSID = CS_MaterialVar.CSID")
