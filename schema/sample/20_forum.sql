-- The forum: two categories with their boards, moderators, and threads in
-- two boards; a topic's thread number is its own key, and the topics that
-- ask for notices of replies have fdIsEmail 1.
INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES ('公司事务', 1);
INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES ('技术交流', 2);
INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber) VALUES (1, '公告讨论', '公司通知与公告的讨论。', 'lina', 1);
INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber) VALUES (1, '员工生活', '工作之余的交流。', '', 2);
INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber) VALUES (2, '办公系统', '办公系统的使用经验与问题。', 'zhangwei', 1);
INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName, fdsubject, fdsize, fdface, fdIsEmail, fddetail, fdReplyCount) VALUES (0, 1, 0, 12, '{{now-3}}', 3, 'wangfang', '新版办公系统的使用心得', 30, 7, 1, '新系统的内部邮件和日程安排很好用，大家有什么经验也来分享一下。', 1);
INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName, fdsubject, fdsize, fdface, fddetail) VALUES (1, 1, 1, 0, '{{now-2}}', 3, 'zhangwei', '新版办公系统的使用心得', 19, 1, '建议把常用模块加到左侧菜单的最前面。');
INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName, fdsubject, fdsize, fdface, fdIsEmail, fddetail) VALUES (0, 3, 0, 3, '{{now-1}}', 1, 'lina', '关于春节放假安排的讨论', 16, 0, 0, '放假安排已发布，有疑问请在此留言。');
INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName, fdsubject, fdsize, fdface, fdIsEmail, fddetail, fdReplyCount) VALUES (0, 4, 0, 6, '{{now-2}}', 2, 'zhouxin', '周末羽毛球活动报名', 33, 3, 1, '本周六下午两点在公司附近的体育馆打羽毛球，想参加的同事请回复报名。', 1);
INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName, fdsubject, fdsize, fdface, fddetail) VALUES (4, 4, 1, 0, '{{now-1}}', 2, 'sunhao', '周末羽毛球活动报名', 10, 0, '报名，我带两支球拍。');
UPDATE ZQ_UserInfor SET fdForumDocCount = 1 WHERE UserName IN ('wangfang', 'lina', 'zhouxin');
