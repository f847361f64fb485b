-- Approval: the application type 请假申请 with its process 请假审批流程 and
-- its form 请假单 (table 1, the first user-defined table of the sample).
-- Node 1 部门主管审批 takes every application (its entry condition holds for
-- every position) and is decided by any one department head; agreement
-- passes the application on to node 2 总经理审批, whose decision ends it. A
-- department head's own application enters at node 2 directly. Three
-- applications: 王芳's waits at node 1, 孙浩's has been approved, 周欣's is
-- saved and not yet handed in.
INSERT INTO OA_ApplyType (TypeName) VALUES ('请假申请');
INSERT INTO OA_CheckProSet (ApplyType, ProcessName, Remark, CurrentUsrID) VALUES (1, '请假审批流程', '员工请假：部门主管审批后由总经理审批', 1);

INSERT INTO Usr_Table (Name, TableType) VALUES ('请假单', 'A');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx, zdcd, zdqsz, cszly) VALUES ('OA_Lumora_1', 'PQ请假类别', '请假类别', '30', '下拉列表型', 1, '1', '1', '1', '0', '1', '0', '22', '事假&病假&年假&调休', '0');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx, bhrq, bhsj) VALUES ('OA_Lumora_1', 'PQ开始日期', '开始日期', '30', '日期时间型', 2, '1', '1', '1', '0', '1', '0', '1', '0');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx, bhrq, bhsj) VALUES ('OA_Lumora_1', 'PQ结束日期', '结束日期', '30', '日期时间型', 3, '1', '1', '1', '0', '1', '0', '1', '0');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx) VALUES ('OA_Lumora_1', 'PQ请假天数', '请假天数', '30', '数字型', 4, '1', '1', '1', '0', '1', '0');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx) VALUES ('OA_Lumora_1', 'PQ事由', '事由', '30', '备注型', 5, '0', '0', '1', '0', '0', '0');

-- The form's data table, as the form designer makes it.
CREATE TABLE OA_Lumora_1 (
  UsrID IDENTITY,
  UserName VARCHAR(30),
  WorkStag INT DEFAULT 0,
  ApplyDate DATETIME DEFAULT NOW,
  PQ请假类别 VARCHAR(22),
  PQ开始日期 VARCHAR(28),
  PQ结束日期 VARCHAR(28),
  PQ请假天数 VARCHAR(20),
  PQ事由 TEXT
);
CREATE INDEX IX_OA_Lumora_1_UserName ON OA_Lumora_1 (UserName);
CREATE INDEX IX_OA_Lumora_1_WorkStag ON OA_Lumora_1 (WorkStag);

INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, EnterCondition, EnterConditionDis, AuthorDuty, ProcessType, AgreeFinished, DisAgreeFinished) VALUES (1, 1, '部门主管审批', 0, 0, ' zqid<>0 ', '申请者职位 是 所有职位', '*2*4*6*9*', '1', '0', '1');
INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, EnterCondition, EnterConditionDis, AuthorDuty, ProcessType, AgreeFinished, DisAgreeFinished) VALUES (1, 2, '总经理审批', 1, 0, ' zqid=2  or  zqid=4  or  zqid=6  or  zqid=9 ', '申请者职位 是 行政主管【行政部】
或者
申请者职位 是 人事经理【人力资源部】
或者
申请者职位 是 技术总监【技术部】
或者
申请者职位 是 市场经理【市场部】', '*1*', '1', '1', '1');
INSERT INTO OA_ProcessNodeSeq (CheckProcessID, LastNumber) VALUES (1, 2);

INSERT INTO OA_Lumora_1 (UserName, WorkStag, ApplyDate, PQ请假类别, PQ开始日期, PQ结束日期, PQ请假天数, PQ事由) VALUES ('wangfang', 1, {{now-1}}, '年假', {{date+3}} || ' ', {{date+5}} || ' ', '3', '回老家探亲，工作已交接给李娜。');
INSERT INTO OA_Lumora_1 (UserName, WorkStag, ApplyDate, PQ请假类别, PQ开始日期, PQ结束日期, PQ请假天数, PQ事由) VALUES ('sunhao', 9998, {{now-7}}, '病假', {{date-6}} || ' ', {{date-5}} || ' ', '2', '感冒发烧，需在家休息两天。');
INSERT INTO OA_Lumora_1 (UserName, WorkStag, ApplyDate, PQ请假类别, PQ开始日期, PQ结束日期, PQ请假天数, PQ事由) VALUES ('zhouxin', 0, {{now}}, '调休', {{date+10}} || ' ', {{date+10}} || ' ', '1', '');
INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext, ISAgree, OAIdea, OADate) VALUES (1, 2, 1, 'zhaolei', '1', '1', '同意，注意休息。', {{now-7}});
INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext, ISAgree, OAIdea, OADate) VALUES (1, 2, 2, 'zhangwei', '1', '1', '同意。', {{now-6}});

-- The fixed processes of vehicle (-1) and meeting-room (-2) applications:
-- one node each, which every applicant's position enters, decided by the
-- keeper of the vehicles and rooms, 行政主管; either decision ends it.
INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, EnterCondition, EnterConditionDis, AuthorDuty, ProcessType, AgreeFinished, DisAgreeFinished) VALUES (-1, 1, '行政部派车审批', 0, 0, ' zqid<>0 ', '申请者职位 是 所有职位', '*2*', '1', '1', '1');
INSERT INTO OA_ProcessNodeSeq (CheckProcessID, LastNumber) VALUES (-1, 1);
INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, EnterCondition, EnterConditionDis, AuthorDuty, ProcessType, AgreeFinished, DisAgreeFinished) VALUES (-2, 1, '行政部会议室审批', 0, 0, ' zqid<>0 ', '申请者职位 是 所有职位', '*2*', '1', '1', '1');
INSERT INTO OA_ProcessNodeSeq (CheckProcessID, LastNumber) VALUES (-2, 1);
