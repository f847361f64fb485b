-- The information centre: the table 公司公告 (table 2, after the leave form
-- of 05_approval.sql) with three notices; every position reads it
-- (CHKINF2), 行政主管 keeps it (CHKINF00). Its field 全景图片 is a panorama
-- field, a type the field form does not offer, so its 上传 button leads a
-- new user to the picture upload; the sample ships no picture, and the
-- notices leave the field empty.
INSERT INTO Usr_Table (Name, TableType) VALUES ('公司公告', 'I');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx, xdcd, zdcd) VALUES ('OA_Lumora_2', 'PQ标题', '标题', '30', '字符型', 1, '1', '1', '1', '0', '1', '0', '0', '100');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx, xdcd, zdcd) VALUES ('OA_Lumora_2', 'PQ发布部门', '发布部门', '30', '字符型', 2, '1', '1', '1', '0', '0', '0', '0', '50');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx, bhrq, bhsj) VALUES ('OA_Lumora_2', 'PQ发布日期', '发布日期', '30', '日期时间型', 3, '1', '1', '1', '0', '0', '0', '1', '0');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx) VALUES ('OA_Lumora_2', 'PQ内容', '内容', '30', '备注型', 4, '0', '0', '1', '0', '0', '0');
INSERT INTO Usr_Fields (TableName, zdmc, XSMC, DisSize, zdlx, plsx, LBZSFXS, CXZSFXS, CXJGXS, SFZH, bnwk, yxdx) VALUES ('OA_Lumora_2', 'PQ全景图片', '全景图片', '30', '环视影像型', 5, '0', '0', '0', '0', '0', '0');

-- The table's data, as the table page makes it.
CREATE TABLE OA_Lumora_2 (
  UsrID IDENTITY,
  PQ标题 VARCHAR(200),
  PQ发布部门 VARCHAR(100),
  PQ发布日期 VARCHAR(28),
  PQ内容 TEXT,
  PQ全景图片 VARCHAR(150)
);

INSERT INTO OA_Lumora_2 (PQ标题, PQ发布部门, PQ发布日期, PQ内容) VALUES ('关于国庆节放假安排的通知', '行政部', {{date-20}} || ' ', '全体员工放假七天，请各部门做好值班安排。');
INSERT INTO OA_Lumora_2 (PQ标题, PQ发布部门, PQ发布日期, PQ内容) VALUES ('新员工入职培训安排', '人力资源部', {{date-9}} || ' ', '培训在第一会议室进行，为期两天，请新入职员工准时参加。');
INSERT INTO OA_Lumora_2 (PQ标题, PQ发布部门, PQ发布日期, PQ内容) VALUES ('办公系统使用说明', '技术部', {{date-1}} || ' ', '请假、报销等申请请在“申请审批”中填写，审批结果会以内部邮件通知申请人。');
