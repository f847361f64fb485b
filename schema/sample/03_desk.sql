-- Internal mail, short messages, schedule entries, web links and the
-- tools pane's groups. EmailTo is the recipients' status list: each account
-- with its read, replied and deleted flags.
INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, ImpDegree, EmailStatus, EmailDate) VALUES ('关于2026年度工作计划的通知', '<p>各部门负责人：</p><p>请于本周五前提交本部门2026年度工作计划，并在系统中录入。</p><p>张伟</p>', 'zhangwei', '*lina-1-0-0*liuyang-1-0-0*chenjing-0-0-0*zhaolei-1-1-0*wuqiang-0-0-0*', 'B', '1', '{{now-3}}');
INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, ImpDegree, EmailStatus, EmailDate) VALUES ('回复：关于2026年度工作计划的通知', '<p>张总：技术部计划已录入，请审阅。</p><p>赵磊</p>', 'zhaolei', '*zhangwei-0-0-0*', 'C', '1', '{{now-2}}');
INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, ImpDegree, EmailStatus, EmailDate) VALUES ('会议室使用安排', '<p>王芳：下周的部门经理例会请预订第一会议室，并准备投影设备。</p>', 'lina', '*wangfang-0-0-0*', 'C', '1', '{{now-1}}');
INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, ImpDegree, EmailStatus, EmailDate) VALUES ('代码评审安排', '<p>孙浩、周欣：明天下午两点在技术部进行新版本的代码评审，请提前阅读变更说明。</p>', 'zhaolei', '*sunhao-1-0-0*zhouxin-0-0-0*', 'A', '1', '{{now}}');
INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, ImpDegree, EmailStatus, EmailDate) VALUES ('客户回访计划（草稿）', '<p>徐丽：本月需回访的重点客户名单见附表，稍后补充。</p>', 'wuqiang', '*xuli-0-0-0*', 'C', '0', '{{now}}');

-- Short messages as the message window stores them: the header line, CR,
-- the typed text in its font element, CR; some read, some waiting.
INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, SendDate, IsLooked) VALUES ('zhangwei', 'lina', '（' || {{stamp-1}} || '） 张伟 对 李娜 说：' || {{cr}} || '<font >下午的部门经理例会改在第一会议室。</font>' || {{cr}}, {{stamp-1}}, '1');
INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, SendDate, IsLooked) VALUES ('lina', 'zhangwei', '（' || {{stamp-1}} || '） 李娜 对 张伟 说：' || {{cr}} || '<font >好的，我通知各部门。:)</font>' || {{cr}}, {{stamp-1}}, '1');
INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, SendDate, IsLooked) VALUES ('wangfang', 'lina', '（' || {{stamp}} || '） 王芳 对 李娜 说：' || {{cr}} || '<font >第一会议室的投影仪已经修好了。</font>' || {{cr}}, {{stamp}}, '0');
INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, SendDate, IsLooked) VALUES ('zhaolei', 'sunhao', '（' || {{stamp}} || '） 赵磊 对 孙浩 说：' || {{cr}} || '<font >代码评审的变更说明请今天发给我。</font>' || {{cr}}, {{stamp}}, '0');

-- Start and end are separate numbers; UserLists names the accounts a
-- public entry is shared with as ";a;b;" (a private one has none).
INSERT INTO ZQ_Calendar (UserName, Subject, Message, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour, EMinute, AwareTime, AwareUnit, AwareAgain, IsPublic, UserLists, DateAdded) VALUES ('zhangwei', '部门经理例会', '各部门汇报本周工作进展。', {{y+0}}, {{m+0}}, {{d+0}}, 9, 0, {{y+0}}, {{m+0}}, {{d+0}}, 10, 30, 15, 'n', '1', '1', ';lina;liuyang;chenjing;zhaolei;wuqiang;', '{{now}}');
INSERT INTO ZQ_Calendar (UserName, Subject, Message, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour, EMinute, AwareTime, AwareUnit, AwareAgain, IsPublic, UserLists, DateAdded) VALUES ('zhaolei', '新版本代码评审', '评审内容：审批流程与公文模块的改动。', {{y+1}}, {{m+1}}, {{d+1}}, 14, 0, {{y+1}}, {{m+1}}, {{d+1}}, 16, 0, 30, 'n', '1', '1', ';sunhao;zhouxin;', '{{now}}');
INSERT INTO ZQ_Calendar (UserName, Subject, Message, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour, EMinute, AwareTime, AwareUnit, AwareAgain, IsPublic, UserLists, DateAdded) VALUES ('lina', '办公用品采购', '', {{y+2}}, {{m+2}}, {{d+2}}, 10, 0, {{y+2}}, {{m+2}}, {{d+2}}, 11, 0, 1, 'h', '1', '0', NULL, '{{now}}');
INSERT INTO ZQ_Calendar (UserName, Subject, Message, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour, EMinute, AwareTime, AwareUnit, AwareAgain, IsPublic, UserLists, DateAdded) VALUES ('sunhao', '提交本周周报', '', {{y+4}}, {{m+4}}, {{d+4}}, 17, 0, {{y+4}}, {{m+4}}, {{d+4}}, 17, 30, NULL, 'n', '1', '0', NULL, '{{now}}');
INSERT INTO ZQ_Calendar (UserName, Subject, Message, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour, EMinute, AwareTime, AwareUnit, AwareAgain, IsPublic, UserLists, DateAdded) VALUES ('wuqiang', '拜访重点客户', '带上产品介绍资料。', {{y+3}}, {{m+3}}, {{d+3}}, 9, 30, {{y+3}}, {{m+3}}, {{d+3}}, 12, 0, 1, 'd', '1', '1', ';xuli;', '{{now}}');

-- Web links: the company's ("1", kept by 行政主管) for everyone, and a few
-- personal ones ("0"); "1" in DestWindow opens a new window.
INSERT INTO OA_WebLink (RecordType, LinkTitle, LinkURL, DestWindow, Username) VALUES ('1', '公司网站', 'http://www.example.com/', '1', 'lina');
INSERT INTO OA_WebLink (RecordType, LinkTitle, LinkURL, DestWindow, Username) VALUES ('1', '客户服务中心', 'customerhome/first.htm', '1', 'lina');
INSERT INTO OA_WebLink (RecordType, LinkTitle, LinkURL, DestWindow, Username) VALUES ('0', '技术社区', 'http://dev.example.com/', '1', 'zhaolei');
INSERT INTO OA_WebLink (RecordType, LinkTitle, LinkURL, DestWindow, Username) VALUES ('0', '快递查询', 'http://express.example.com/', '1', 'wangfang');

-- The tools pane's groups of their owners, with their members.
INSERT INTO OA_QQGroup (GroupName, UserName, OrderNumber) VALUES ('研发组', 'zhaolei', 1);
INSERT INTO OA_QQGroup (GroupName, UserName, OrderNumber) VALUES ('部门经理', 'lina', 1);
INSERT INTO OA_QQGroup (GroupName, UserName, OrderNumber) VALUES ('行政部', 'lina', 2);
INSERT INTO OA_QQGroupUser (GroupID, UserName) SELECT OAID, 'sunhao' FROM OA_QQGroup WHERE GroupName = '研发组';
INSERT INTO OA_QQGroupUser (GroupID, UserName) SELECT OAID, 'zhouxin' FROM OA_QQGroup WHERE GroupName = '研发组';
INSERT INTO OA_QQGroupUser (GroupID, UserName) SELECT OAID, 'liuyang' FROM OA_QQGroup WHERE GroupName = '部门经理';
INSERT INTO OA_QQGroupUser (GroupID, UserName) SELECT OAID, 'chenjing' FROM OA_QQGroup WHERE GroupName = '部门经理';
INSERT INTO OA_QQGroupUser (GroupID, UserName) SELECT OAID, 'zhaolei' FROM OA_QQGroup WHERE GroupName = '部门经理';
INSERT INTO OA_QQGroupUser (GroupID, UserName) SELECT OAID, 'wuqiang' FROM OA_QQGroup WHERE GroupName = '部门经理';
INSERT INTO OA_QQGroupUser (GroupID, UserName) SELECT OAID, 'wangfang' FROM OA_QQGroup WHERE GroupName = '行政部';
