-- Work plans, reports and logs: 赵磊's plan for the year's product work
-- (plan 1) with its sub-plan for the mobile client (plan 2), which 孙浩 and
-- 周欣 carry out, 孙浩's report on it, and a few days of work logs.
INSERT INTO OA_Work_Plan (ParentID, Name, TypeID, Content, SDate, EDate, Fdate, NumberTime, UserList, Sponsor, IsCheck) VALUES (0, '2026年度产品研发计划', (SELECT MIN(OAID) FROM OA_Dictionary WHERE ZDType = '4' AND TypeName = '部门计划'), '<p>完成移动办公系统新版本的设计、开发与测试。</p>', {{date-30}}, {{date+150}}, {{date-32}}, 300, ';zhaolei;sunhao;zhouxin;', 'zhaolei', '0');
INSERT INTO OA_Work_Plan (ParentID, Name, TypeID, Content, SDate, EDate, Fdate, NumberTime, UserList, Sponsor, IsCheck) VALUES (1, '移动端版本开发', (SELECT MIN(OAID) FROM OA_Dictionary WHERE ZDType = '4' AND TypeName = '部门计划'), '<p>邮件、审批和日程的移动端页面。</p>', {{date-20}}, {{date+40}}, {{date-21}}, 60, ';sunhao;zhouxin;', 'zhaolei', '0');
INSERT INTO OA_Work_Plan (ParentID, Name, TypeID, Content, SDate, EDate, Fdate, NumberTime, UserList, Sponsor, IsCheck) VALUES (0, '办公环境改善', (SELECT MIN(OAID) FROM OA_Dictionary WHERE ZDType = '4' AND TypeName = '公司计划'), '<p>更换会议室设备，整理档案室。</p>', {{date-10}}, {{date+20}}, {{date-12}}, 15, ';lina;wangfang;', 'lina', '0');

INSERT INTO OA_WorkPlan_Report (CatNumber, ProSubject, ProContent, ProDate, ProNumber, NumberTime, UserName) VALUES (2, '移动端第一阶段进展', '<p>邮件列表与阅读页面已完成，审批页面开发中。</p>', {{now-2}}, 1, 8, 'sunhao');

INSERT INTO OA_WorkLog (UserName, LogDate, ProID, STime, ETime, Content, FileName, FileTitle) VALUES ('sunhao', {{day-1}}, 2, 9, 12, '完成邮件阅读页面的接口联调。', '', '');
INSERT INTO OA_WorkLog (UserName, LogDate, ProID, STime, ETime, Content, FileName, FileTitle) VALUES ('sunhao', {{day-1}}, 2, 13, 18, '修正审批页面在小屏幕上的布局。', '', '');
INSERT INTO OA_WorkLog (UserName, LogDate, ProID, STime, ETime, Content, FileName, FileTitle) VALUES ('zhouxin', {{day-1}}, 2, 9, 17, '编写移动端邮件模块的测试用例。', '', '');
INSERT INTO OA_WorkLog (UserName, LogDate, ProID, STime, ETime, Content, FileName, FileTitle) VALUES ('wangfang', {{day-2}}, 3, 9, 11, '联系供应商询价会议室投影设备。', '', '');
INSERT INTO OA_WorkLog (UserName, LogDate, ProID, STime, ETime, Content, FileName, FileTitle) VALUES ('wangfang', {{day-1}}, 0, 14, 17, '整理本月办公用品领用记录。', '', '');
