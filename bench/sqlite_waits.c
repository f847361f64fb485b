/* Preloaded into a server by the benches (LD_PRELOAD), any build alike: how
 * long each write transaction on an embedded database waited for the write
 * lock and how long it held it, by the statement that began it (for one
 * begun by BEGIN, its first write inside). SQLite's busy handler is
 * replaced by one that sleeps as SQLite's own does (the same steps, the
 * same bound) and counts the sleeps; a build that makes its writers wait
 * their turn in the process before SQLite's lock says how long they waited
 * (lumora_write_gate_wait_micros), counted with them. Every half second the table goes to
 * $LUMORA_LOCK_WAITS_FILE, one line a statement:
 *   writes <tab> waited <tab> wait µs <tab> longest wait µs <tab> held µs <tab> statement
 * Built by the bench scripts: cc -O2 -shared -fPIC -o sqlite_waits.so sqlite_waits.c -ldl -lpthread */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define KEY 120
#define SLOTS 512

struct slot {
  char key[KEY];
  long long writes, waited, waitUs, longestUs, heldUs;
};

static struct slot table[SLOTS];
static int used;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

/* The handle whose transaction BEGIN opened on this thread, what it waited
 * for the lock, and when it took it; its key comes with its first
 * statement. */
static __thread sqlite3* txDb;
static __thread long long txWaitUs, txSince;
static __thread char txKey[KEY];
static __thread int txWrote;
static __thread long long sleptUs; /* in the busy handler, this step */
static __thread long long gateSeenUs; /* the build's own count of waits, when last read */
static long long (*gateWaits)(void);

/* The build's waits before the statement now beginning, if it counts any. */
static long long gateWaitSince(void) {
  static int looked;
  if (!looked) {
    gateWaits = (long long (*)(void))dlsym(RTLD_DEFAULT, "lumora_write_gate_wait_micros");
    looked = 1;
  }
  if (!gateWaits) return 0;
  const long long now = gateWaits();
  const long long d = now - gateSeenUs;
  gateSeenUs = now;
  return d;
}

static long long nowUs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static void note(const char* key, long long waitUs, long long heldUs) {
  pthread_mutex_lock(&lock);
  int i = 0;
  while (i < used && strncmp(table[i].key, key, KEY - 1) != 0) ++i;
  if (i == used && used < SLOTS) {
    snprintf(table[used].key, KEY, "%s", key);
    ++used;
  }
  if (i < used) {
    struct slot* s = &table[i];
    ++s->writes;
    if (waitUs > 0) ++s->waited;
    s->waitUs += waitUs;
    if (waitUs > s->longestUs) s->longestUs = waitUs;
    s->heldUs += heldUs;
  }
  pthread_mutex_unlock(&lock);
}

static void keyOf(sqlite3_stmt* st, char* out) {
  const char* sql = sqlite3_sql(st);
  snprintf(out, KEY, "%s", sql ? sql : "?");
  for (char* p = out; *p; ++p)
    if (*p == '\t' || *p == '\n' || *p == '\r') *p = ' ';
}

static int startsWith(const char* sql, const char* word) { return sql && strncasecmp(sql, word, strlen(word)) == 0; }

/* SQLite's own steps (sqliteDefaultBusyCallback), counted. */
static int busy(void* arg, int count) {
  static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  static const int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
  const int n = sizeof delays / sizeof delays[0];
  const int timeout = (int)(long)arg;
  int delay, prior;
  if (count < n) {
    delay = delays[count];
    prior = totals[count];
  } else {
    delay = delays[n - 1];
    prior = totals[n - 1] + delay * (count - (n - 1));
  }
  if (prior + delay > timeout) {
    delay = timeout - prior;
    if (delay <= 0) return 0;
  }
  const long long before = nowUs();
  usleep(delay * 1000);
  sleptUs += nowUs() - before;
  return 1;
}

int sqlite3_busy_timeout(sqlite3* db, int ms) {
  return sqlite3_busy_handler(db, ms > 0 ? busy : NULL, (void*)(long)ms);
}

int sqlite3_step(sqlite3_stmt* st) {
  static int (*real)(sqlite3_stmt*);
  if (!real) real = (int (*)(sqlite3_stmt*))dlsym(RTLD_NEXT, "sqlite3_step");
  sqlite3* db = sqlite3_db_handle(st);
  const char* sql = sqlite3_sql(st);
  const int writes = !sqlite3_stmt_readonly(st);
  const int begins = startsWith(sql, "BEGIN");
  const int ends = startsWith(sql, "COMMIT") || startsWith(sql, "ROLLBACK");
  if (!writes && !begins && !ends && txDb != db) return real(st);
  sleptUs = 0;
  const int fresh = !sqlite3_stmt_busy(st);
  const int autocommit = sqlite3_get_autocommit(db);
  const long long start = nowUs();
  const int rc = real(st);
  const long long end = nowUs();
  if (begins) {
    txDb = db;
    txWaitUs = sleptUs + gateWaitSince();
    txSince = end;
    txKey[0] = 0;
    txWrote = 0;
  } else if (ends && txDb == db) {
    note(txKey[0] ? txKey : "(a transaction without statements)", txWaitUs, end - txSince);
    txDb = NULL;
  } else if (txDb == db) {
    /* The transaction is named by its first write, else its first read. */
    if (!txKey[0] || (writes && !txWrote)) keyOf(st, txKey);
    if (writes) txWrote = 1;
  } else if (writes && autocommit && fresh) {
    /* A write of its own; one that answers rows (RETURNING) writes in
     * its first step. */
    char k[KEY];
    keyOf(st, k);
    note(k, sleptUs + gateWaitSince(), end - start - sleptUs);
  }
  return rc;
}

static void* dump(void* path) {
  char tmp[4096];
  snprintf(tmp, sizeof tmp, "%s.tmp", (const char*)path);
  for (;;) {
    usleep(500000);
    FILE* f = fopen(tmp, "w");
    if (!f) continue;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < used; ++i)
      fprintf(f, "%lld\t%lld\t%lld\t%lld\t%lld\t%s\n", table[i].writes, table[i].waited, table[i].waitUs,
              table[i].longestUs, table[i].heldUs, table[i].key);
    pthread_mutex_unlock(&lock);
    fclose(f);
    rename(tmp, (const char*)path);
  }
  return NULL;
}

__attribute__((constructor)) static void start(void) {
  const char* path = getenv("LUMORA_LOCK_WAITS_FILE");
  if (!path || !*path) return;
  pthread_t t;
  pthread_create(&t, NULL, dump, strdup(path));
  pthread_detach(t);
}
