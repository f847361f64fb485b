-- The chat: two public meeting rooms (an empty password asks for none),
-- opened by their owners, nobody inside yet.
INSERT INTO OA_ChatRoom (Name, Subject, UserName, persons, PassWord) VALUES ('研发讨论室', '新版本开发交流', 'zhaolei', 0, '');
INSERT INTO OA_ChatRoom (Name, Subject, UserName, persons, PassWord) VALUES ('行政服务室', '办公用品与会议室咨询', 'lina', 0, '');
