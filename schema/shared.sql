-- Values every web host of an installation shares when several hosts serve
-- one database server: login failure counts and the application values
-- pages share across users. Revision changes with each write. A value
-- with a FadeTime means nothing once that time has passed and is swept.
-- version 29
-- (3 added the shared values, 19 their fade times; from 22 the embedded
-- engine keeps what a sign-in proves here as a server engine does; 28 gave
-- the store marks their universal time, their store's folder and their
-- database; from 29 a proven IPv6 address is named by its /48.)

CREATE TABLE OA_SharedValue (
  ValueName VARCHAR(200) NOT NULL UNIQUE,
  ValueText TEXT,
  Revision BIGINT DEFAULT 0,
  ChangeTime DATETIME,
  FadeTime DATETIME
);
CREATE INDEX IX_OA_SharedValue_Fade ON OA_SharedValue (FadeTime);

-- The registry store whose hosts serve this database, by its StoreID: a
-- host writes it at each start and restart and refreshes its time every
-- minute while it runs; a restore writes the restoring store's. Hosts and
-- tools leave a database another store marks alone. RefreshUtc is the
-- database's clock in universal time; RefreshTime the same in the writing
-- host's zone, as earlier builds wrote it (a mark without RefreshUtc is
-- theirs, one without either an earlier build's still). StorePlace is the
-- folder of the store that wrote it, MarkedIn the database it was written
-- in: a mark a database copy carries names another.
CREATE TABLE OA_StoreMark (
  StoreID VARCHAR(64) NOT NULL,
  RefreshTime DATETIME,
  RefreshUtc DATETIME,
  StorePlace VARCHAR(1000),
  MarkedIn VARCHAR(200)
);
