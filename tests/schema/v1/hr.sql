-- Personnel files: the personnel dictionary, photos, signature pictures and
-- the employee file of each account.

-- ZDType: "1" native place, "2" ethnic group, "3" political status,
-- "4" professional title.
CREATE TABLE HR_Dictionary (
  HRID IDENTITY,
  ZDType VARCHAR(10),
  TypeName VARCHAR(255),
  OrderNumber INT
);
CREATE INDEX IX_HR_Dictionary_Type ON HR_Dictionary (ZDType);

CREATE TABLE HR_UserPhoto (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  photoImg IMAGE
);

CREATE TABLE HR_QianMing (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  qianmingImg IMAGE
);

-- The dictionary columns hold HR_Dictionary keys; the dates are kept as
-- typed (an empty date stays empty).
CREATE TABLE HR_UserResume (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  isMarried VARCHAR(10),
  JiGuan INT,
  MinZu INT,
  ZZMM INT,
  ZhiCheng INT,
  UserEducation TEXT,
  UserPractice TEXT,
  SWorkDate VARCHAR(50),
  DocDate VARCHAR(50),
  ContactSDate VARCHAR(50),
  ContactEDate VARCHAR(50),
  DanBaoDate VARCHAR(50),
  BaoMiDate VARCHAR(50),
  ComeDate VARCHAR(50)
);
