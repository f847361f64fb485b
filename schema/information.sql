-- Information centre: classes, subclasses, articles and their files.

CREATE TABLE OA_Infor_Class (
  ClassID IDENTITY,
  Class VARCHAR(50),
  OrderNumber INT
);

CREATE TABLE OA_Infor_SubClass (
  SubClassID IDENTITY,
  ClassID INT,
  SubClass VARCHAR(50),
  OrderNumber INT
);
CREATE INDEX IX_OA_Infor_SubClass_Class ON OA_Infor_SubClass (ClassID);

-- Articles; ImgFile holds the title picture's bytes, hits counts the reads
-- (the reader adds to it, so it is never Null). UpdateTime holds the
-- article's day at midnight.
CREATE TABLE OA_Infor_Article (
  ArticleID IDENTITY,
  ClassID INT,
  SubClassID INT,
  title VARCHAR(255),
  content TEXT,
  author VARCHAR(50) DEFAULT '',
  writefrom VARCHAR(255),
  UserName VARCHAR(50),
  UpdateTime DATETIME,
  IsAllways VARCHAR(1),
  IsImg VARCHAR(1),
  ImgFile IMAGE,
  hits INT NOT NULL DEFAULT 0
);
CREATE INDEX IX_OA_Infor_Article_Class ON OA_Infor_Article (ClassID, SubClassID);
CREATE INDEX IX_OA_Infor_Article_SubClass ON OA_Infor_Article (SubClassID);
CREATE INDEX IX_OA_Infor_Article_Date ON OA_Infor_Article (UpdateTime);
CREATE INDEX IX_OA_Infor_Article_Always ON OA_Infor_Article (IsAllways);
-- The lists: a class's or a subclass's articles newest first, the
-- maintenance list by subclass (with the class, so its joins read no
-- article row), and the most read.
CREATE INDEX IX_OA_Infor_Article_ClassKey ON OA_Infor_Article (ClassID, ArticleID);
CREATE INDEX IX_OA_Infor_Article_SubClassList ON OA_Infor_Article (SubClassID, ArticleID, ClassID);
CREATE INDEX IX_OA_Infor_Article_Hits ON OA_Infor_Article (hits, ArticleID);

-- An article's files, numbered from 1; a number is held by one file.
CREATE TABLE OA_Infor_Attachments (
  InforID INT,
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_OA_Infor_Attachments_Article ON OA_Infor_Attachments (InforID);
CREATE UNIQUE INDEX UX_OA_Infor_Attachments_Serial ON OA_Infor_Attachments (InforID, SerialNumber);
CREATE INDEX IX_OA_Infor_Attachments_File ON OA_Infor_Attachments (FileName);
-- The pictures an article's content shows are listed in OA_Picture
-- (runtime/files/picture_kinds.h); the upgrade to version 20 moved them
-- there from a table of their own.
