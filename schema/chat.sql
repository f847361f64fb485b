-- Chat: the chat-detail rows that the monitor prunes, and the chat rooms.
-- version 12
-- (12 keeps room passwords as hashes.)

CREATE TABLE OA_ChatDetail (
  OAID IDENTITY,
  LstDatetime DATETIME
);
-- The monitor's prune of rows outside the current minutes.
CREATE INDEX IX_OA_ChatDetail_Time ON OA_ChatDetail (LstDatetime);

-- An empty PassWord marks a public room; any other is the argon2id hash of
-- the exact password (letter case counts). A null stays guarded.
CREATE TABLE OA_ChatRoom (
  OAID IDENTITY,
  Name VARCHAR(50),
  PassWord VARCHAR(200),
  Subject VARCHAR(100),
  UserName VARCHAR(50),
  persons INT DEFAULT 0
);
