-- Approval: application types, process sets, their nodes and the
-- approvers' decisions. The vehicle and meeting-room processes have no set
-- row; their nodes carry CheckProcessID -1 and -2.

CREATE TABLE OA_ApplyType (
  OAID IDENTITY,
  TypeName VARCHAR(255)
);

-- CurrentUsrID is the table number of the set's application form, 0 until
-- the form is designed.
CREATE TABLE OA_CheckProSet (
  OAID IDENTITY,
  ApplyType BIGINT,
  ProcessName VARCHAR(255),
  Remark TEXT,
  CurrentUsrID BIGINT DEFAULT 0
);
CREATE INDEX IX_OA_CheckProSet_Type ON OA_CheckProSet (ApplyType);
CREATE INDEX IX_OA_CheckProSet_Table ON OA_CheckProSet (CurrentUsrID);

-- Nodes of a process; the graph is stored at the target of each edge.
CREATE TABLE OA_ProcessNode (
  CheckProcessID BIGINT,
  NodeNumber INT,
  NodeName VARCHAR(255),
  AgreeNode INT DEFAULT 0,
  NotAgreeNode INT DEFAULT 0,
  EnterCondition TEXT,
  EnterConditionDis TEXT,
  AuthorDuty TEXT,
  ProcessType VARCHAR(1),
  AgreeFinished VARCHAR(1),
  DisAgreeFinished VARCHAR(1)
);
-- A number names one node of its process; two saves at once cannot share one.
CREATE UNIQUE INDEX UX_OA_ProcessNode_Number ON OA_ProcessNode (CheckProcessID, NodeNumber);
CREATE INDEX IX_OA_ProcessNode_Agree ON OA_ProcessNode (CheckProcessID, AgreeNode);
CREATE INDEX IX_OA_ProcessNode_NotAgree ON OA_ProcessNode (CheckProcessID, NotAgreeNode);

-- The last node number handed out in each process: a number is given once
-- and never again, also after its node is deleted, because waiting
-- applications and recorded decisions still carry it.
CREATE TABLE OA_ProcessNodeSeq (
  CheckProcessID BIGINT NOT NULL UNIQUE,
  LastNumber INT DEFAULT 0
);

-- One row per approver's decision; OADate is set on insert and kept.
CREATE TABLE OA_CheckProcess (
  CurrentUsrID BIGINT,
  UsrID BIGINT,
  CurrentStag INT,
  Checker VARCHAR(50),
  ContinueNext VARCHAR(1),
  ISAgree VARCHAR(1),
  OAIdea TEXT,
  OADate DATETIME DEFAULT NOW
);
CREATE INDEX IX_OA_CheckProcess_App ON OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag);
CREATE INDEX IX_OA_CheckProcess_Checker ON OA_CheckProcess (Checker);
-- The passed-on decisions of one checker in one form at given nodes,
-- counted by the pending-work strip.
CREATE INDEX IX_OA_CheckProcess_Decided ON OA_CheckProcess (Checker, CurrentUsrID, CurrentStag, ContinueNext);
