-- Values every web host of an installation shares when several hosts serve
-- one database server: login failure counts and the application values
-- pages share across users. Revision changes with each write.
-- version 3
-- (3 added the shared values.)

CREATE TABLE OA_SharedValue (
  ValueName VARCHAR(200) NOT NULL UNIQUE,
  ValueText TEXT,
  Revision BIGINT DEFAULT 0,
  ChangeTime DATETIME
);
