-- Files that saves of attachments left waiting under a temporary name in
-- the upload folder: the row commits with its save, and the save's end, or
-- else the next start of a host, renames the file to its stored name and
-- removes the row. Names are relative to the upload folder.
-- version 17
-- (17 added the file moves.)

CREATE TABLE OA_FileMove (
  MoveID IDENTITY,
  TempName VARCHAR(255),
  StoredName VARCHAR(255)
);
