-- Forum: board categories, boards and posts.

CREATE TABLE OA_ForumTypeParent (
  ClassID IDENTITY,
  class VARCHAR(50),
  OrderNumber INT
);

-- Boards; ParentID is the ClassID of the category, fdbanzhu the moderator.
CREATE TABLE OA_forumtype (
  fdTypeNo IDENTITY,
  ParentID INT,
  fdforumname VARCHAR(50),
  fdforumdescribe TEXT,
  fdbanzhu VARCHAR(50),
  OrderNumber INT
);
CREATE INDEX IX_OA_forumtype_Parent ON OA_forumtype (ParentID);

-- Posts: a topic has fdparent 0 and fdthread its own fdid; a reply carries
-- its topic's key in both.
CREATE TABLE OA_ForumDetail (
  fdid IDENTITY,
  fdTypeNo INT,
  fdparent INT DEFAULT 0,
  fdthread INT,
  fdreplylevel INT DEFAULT 0,
  fdhittime INT DEFAULT 0,
  fddate DATETIME DEFAULT NOW,
  UserName VARCHAR(50),
  fdsubject VARCHAR(255),
  fdsize INT,
  fdface INT,
  fddetail TEXT,
  fdIsEmail INT DEFAULT 0,
  fdReplyCount INT DEFAULT 0,
  fdIsSign INT DEFAULT 0
);
CREATE INDEX IX_OA_ForumDetail_Board ON OA_ForumDetail (fdTypeNo, fdparent);
CREATE INDEX IX_OA_ForumDetail_Thread ON OA_ForumDetail (fdthread);
CREATE INDEX IX_OA_ForumDetail_User ON OA_ForumDetail (UserName);
