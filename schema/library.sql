-- Library: material types, the lendable materials and borrow records.

CREATE TABLE Book_Dictionary (
  BOID IDENTITY,
  TypeName VARCHAR(50),
  OrderNumber INT
);

-- Status: "1" available, "2" withdrawn, "3" lost.
CREATE TABLE Book_List (
  BOID IDENTITY,
  TypeID INT,
  BookName VARCHAR(25),
  BookCode VARCHAR(30),
  PubName VARCHAR(50),
  VerCode VARCHAR(50),
  VerNumber VARCHAR(50),
  Author VARCHAR(50),
  Status VARCHAR(1),
  Content TEXT,
  Number INT,
  LendNumber INT DEFAULT 0,
  RegDate DATETIME
);
-- The catalogue pages by type, and by key within a type.
CREATE INDEX IX_Book_List_TypeKey ON Book_List (TypeID, BOID);

-- One row per borrow application: applied (S), replied (H), lent (J),
-- returned (G); Stag is the record's state.
CREATE TABLE Book_BorrowInfor (
  BOID IDENTITY,
  BookID INT,
  Stag VARCHAR(1),
  SUser VARCHAR(50),
  SDate DATETIME,
  SNumber INT,
  SContent TEXT,
  HUser VARCHAR(50),
  HDate DATETIME,
  HContent TEXT,
  JUser VARCHAR(50),
  JDate DATETIME,
  JNumber INT,
  JContent TEXT,
  GUser VARCHAR(50),
  GDate DATETIME,
  GNumber INT,
  GContent TEXT,
  IsStatus VARCHAR(1)
);
CREATE INDEX IX_Book_BorrowInfor_Book ON Book_BorrowInfor (BookID);
-- The lists of borrow records read their keys, material and applicant from
-- these alone: one applicant's, newest first; the desks' lists by state,
-- newest first, and the employee query by state; the desks of several
-- states in key order.
CREATE INDEX IX_Book_BorrowInfor_UserCover ON Book_BorrowInfor (SUser, BOID, Stag, BookID);
CREATE INDEX IX_Book_BorrowInfor_StagCover ON Book_BorrowInfor (Stag, BOID, BookID, SUser);
CREATE INDEX IX_Book_BorrowInfor_KeyCover ON Book_BorrowInfor (BOID, Stag, BookID);
-- One applicant's records in one state, with the material they name: the
-- monitor's count of agreed requests reads the index alone.
CREATE INDEX IX_Book_BorrowInfor_UserStagKey ON Book_BorrowInfor (SUser, Stag, BOID, BookID);
