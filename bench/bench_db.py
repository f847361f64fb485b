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
