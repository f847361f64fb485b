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

-- Articles; ImgFile holds the title picture's bytes, hits counts the reads.
CREATE TABLE OA_Infor_Article (
  ArticleID IDENTITY,
  ClassID INT,
  SubClassID INT,
  title VARCHAR(255),
  content TEXT,
  author VARCHAR(50),
  writefrom VARCHAR(255),
  UserName VARCHAR(50),
  UpdateTime DATETIME,
  IsAllways VARCHAR(1),
  IsImg VARCHAR(1),
  ImgFile IMAGE,
  hits INT DEFAULT 0
);
CREATE INDEX IX_OA_Infor_Article_Class ON OA_Infor_Article (ClassID, SubClassID);
CREATE INDEX IX_OA_Infor_Article_SubClass ON OA_Infor_Article (SubClassID);
CREATE INDEX IX_OA_Infor_Article_Date ON OA_Infor_Article (UpdateTime);
CREATE INDEX IX_OA_Infor_Article_Always ON OA_Infor_Article (IsAllways);

CREATE TABLE OA_Infor_Attachments (
  InforID INT,
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_OA_Infor_Attachments_Article ON OA_Infor_Attachments (InforID);
