-- Forum: board categories, boards and posts.
-- version 10

CREATE TABLE OA_ForumTypeParent (
  ClassID IDENTITY,
  class VARCHAR(50),
  OrderNumber INT
);
CREATE INDEX IX_OA_ForumTypeParent_Order ON OA_ForumTypeParent (OrderNumber);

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
CREATE INDEX IX_OA_forumtype_ParentOrder ON OA_forumtype (ParentID, OrderNumber);

-- Posts: a topic has fdparent 0 and fdthread its own fdid; a reply carries
-- its topic's key in both. The counters are raised by adding to them, so
-- they are never NULL.
CREATE TABLE OA_ForumDetail (
  fdid IDENTITY,
  fdTypeNo INT,
  fdparent INT DEFAULT 0,
  fdthread INT,
  fdreplylevel INT DEFAULT 0,
  fdhittime INT NOT NULL DEFAULT 0,
  fddate DATETIME DEFAULT NOW,
  UserName VARCHAR(50),
  fdsubject VARCHAR(255),
  fdsize INT,
  fdface INT,
  fddetail TEXT,
  fdIsEmail INT DEFAULT 0,
  fdReplyCount INT NOT NULL DEFAULT 0,
  fdIsSign INT DEFAULT 0
);
CREATE INDEX IX_OA_ForumDetail_Board ON OA_ForumDetail (fdTypeNo, fdparent);
-- An author's posts, and the search of one author's topics by date.
CREATE INDEX IX_OA_ForumDetail_UserTopics ON OA_ForumDetail (UserName, fdreplylevel, fddate, fdid);
-- The board list pages a board's topics by date; the thread's newest post;
-- the search by hits, replies and date; the delete walk by parent. Each
-- ends in the key, the tie-break of every order.
CREATE INDEX IX_OA_ForumDetail_BoardDate ON OA_ForumDetail (fdTypeNo, fdreplylevel, fddate, fdid);
CREATE INDEX IX_OA_ForumDetail_ThreadNewest ON OA_ForumDetail (fdthread, fddate, fdid);
CREATE INDEX IX_OA_ForumDetail_HitsKey ON OA_ForumDetail (fdreplylevel, fdhittime, fdid);
CREATE INDEX IX_OA_ForumDetail_RepliesKey ON OA_ForumDetail (fdreplylevel, fdReplyCount, fdid);
CREATE INDEX IX_OA_ForumDetail_DateKey ON OA_ForumDetail (fdreplylevel, fddate, fdid);
CREATE INDEX IX_OA_ForumDetail_Parent ON OA_ForumDetail (fdparent);
-- The rankings' orders as they read: the count or date down, equal ones
-- by key, so that a ranking reads its 25 rows and sorts nothing.
CREATE INDEX IX_OA_ForumDetail_HitsRank ON OA_ForumDetail (fdreplylevel, fdhittime DESC, fdid);
CREATE INDEX IX_OA_ForumDetail_RepliesRank ON OA_ForumDetail (fdreplylevel, fdReplyCount DESC, fdid);
CREATE INDEX IX_OA_ForumDetail_NewestRank ON OA_ForumDetail (fdreplylevel, fddate DESC, fdid);
CREATE INDEX IX_OA_ForumDetail_BoardHitsRank ON OA_ForumDetail (fdTypeNo, fdreplylevel, fdhittime DESC, fdid);
-- The top posters.
CREATE INDEX IX_ZQ_UserInfor_ForumDocs ON ZQ_UserInfor (fdForumDocCount);
