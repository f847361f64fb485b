-- Chat: the chat-detail rows that the monitor prunes, and the chat rooms.

CREATE TABLE OA_ChatDetail (
  OAID IDENTITY,
  LstDatetime DATETIME
);
-- The monitor's prune of rows outside the current minutes.
CREATE INDEX IX_OA_ChatDetail_Time ON OA_ChatDetail (LstDatetime);

-- An empty PassWord marks a public room.
CREATE TABLE OA_ChatRoom (
  OAID IDENTITY,
  Name VARCHAR(50),
  PassWord VARCHAR(200),
  Subject VARCHAR(100),
  UserName VARCHAR(50),
  persons INT DEFAULT 0
);
