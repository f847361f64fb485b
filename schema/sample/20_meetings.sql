-- Meetings: room bookings in every approval state, and notices of the
-- administration and the technical department with their answers and
-- minutes. Participant rows and time keys follow from these rows.
INSERT INTO OA_MeetingRoom_Apply (UserName, WorkStag, Sdate, Edate, MeetingRoomID, ApplyReason, ApplyDate, Remark) VALUES ('lina', 9998, {{date+2}} || ' 9:00', {{date+2}} || ' 11:00', 1, '行政部周例会', {{now-1}}, '');
INSERT INTO OA_MeetingRoom_Apply (UserName, WorkStag, Sdate, Edate, MeetingRoomID, ApplyReason, ApplyDate, Remark) VALUES ('zhaolei', 0, {{date+3}} || ' 14:00', {{date+3}} || ' 16:30', 1, '项目评审', {{now}}, '需要视频会议终端');
INSERT INTO OA_MeetingRoom_Apply (UserName, WorkStag, Sdate, Edate, MeetingRoomID, ApplyReason, ApplyDate, Remark) VALUES ('wangfang', 9999, {{date+3}} || ' 9:00', {{date+3}} || ' 10:00', 2, '部门面试', {{now-2}}, '');
INSERT INTO OA_MeetingRoom_Apply (UserName, WorkStag, Sdate, Edate, MeetingRoomID, ApplyReason, ApplyDate, Remark) VALUES ('sunhao', 9998, {{date-3}} || ' 10:00', {{date-3}} || ' 11:00', 2, '技术分享', {{now-5}}, '');

-- The keeper's decisions on the bookings at the node of process -2, and the
-- notices they sent.
INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext, ISAgree, OAIdea, OADate) SELECT -2, OAID, 1, 'lina', '1', '1', '同意。', {{now-1}} FROM OA_MeetingRoom_Apply WHERE UserName = 'lina';
INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext, ISAgree, OAIdea, OADate) SELECT -2, OAID, 1, 'lina', '1', '0', '该时段小会议室已有安排，请改约其他时间。', {{now-2}} FROM OA_MeetingRoom_Apply WHERE UserName = 'wangfang';
INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext, ISAgree, OAIdea, OADate) SELECT -2, OAID, 1, 'lina', '1', '1', '同意。', {{now-5}} FROM OA_MeetingRoom_Apply WHERE UserName = 'sunhao';
INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, ImpDegree, EmailStatus, EmailDate) VALUES ('<font color=red>系统信息--</font>【会议室申请】没有通过审批', '<a href=''Usr_searchcust.asp?action=dosearch&CurrentUsrID=-2&TableType=MeetingRoom''>查看【会议室申请】列表</a>', 'lina', '*wangfang-0-0-0*', 'C', '1', {{now-2}});
INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, ImpDegree, EmailStatus, EmailDate) VALUES ('<font color=green>系统信息--</font>【会议室申请】通过审批', '<a href=''Usr_searchcust.asp?action=dosearch&CurrentUsrID=-2&TableType=MeetingRoom''>查看【会议室申请】列表</a>', 'lina', '*sunhao-1-0-0*', 'C', '1', {{now-5}});

INSERT INTO OA_MeetingReg (Title, MeetingDis, RegMan, ImpDegree, RegTime, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay, EHour, EMinute, ZhuChiRen, ShuJiYuan, CanYuRen, InOrOut, Address) VALUES ('行政部周例会', '<p>议程：上周工作回顾，本周工作安排。</p>', 'lina', 'B', {{date-1}}, {{y+2}}, {{m+2}}, {{d+2}}, 9, 0, {{y+2}}, {{m+2}}, {{d+2}}, 11, 0, '李娜', 'wangfang', '*zhangwei-1-1-0*wangfang-1-0-0*sunhao-0-0-0*', '0', '1');
INSERT INTO OA_MeetingReg (Title, MeetingDis, RegMan, ImpDegree, RegTime, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay, EHour, EMinute, ZhuChiRen, ShuJiYuan, CanYuRen, InOrOut, Address) VALUES ('项目评审会', '<p>评审新版本的需求与进度。</p>', 'zhaolei', 'A', {{date}}, {{y+3}}, {{m+3}}, {{d+3}}, 14, 0, {{y+3}}, {{m+3}}, {{d+3}}, 16, 30, '赵磊', 'sunhao', '*sunhao-1-1-0*zhouxin-0-0-0*lina-1-1-0*', '1', '客户公司会议室');
INSERT INTO OA_MeetingReg (Title, MeetingDis, RegMan, ImpDegree, RegTime, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay, EHour, EMinute, ZhuChiRen, ShuJiYuan, CanYuRen, InOrOut, Address, HeaderTitle, HeaderContent, SearchScope) VALUES ('技术分享会', '<p>数据库索引的设计。</p>', 'sunhao', 'C', {{date-5}}, {{y-3}}, {{m-3}}, {{d-3}}, 10, 0, {{y-3}}, {{m-3}}, {{d-3}}, 11, 0, '孙浩', 'zhouxin', '*zhaolei-1-1-0*zhouxin-1-1-0*zhengkai-1-0-0*', '0', '2', '技术分享会纪要', '<p>索引应服务查询的排序。</p>', '0');

INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (1, 'zhangwei', '1', '准时参加');
INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (2, 'sunhao', '1', '');
INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (2, 'lina', '0', '当天外出，请王芳代为参加。');
INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (3, 'zhaolei', '1', '');
INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (3, 'zhouxin', '1', '');
