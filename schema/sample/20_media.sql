-- The media library: entries of the two media categories of 04_site.sql,
-- on the company's media server, in their menu order. BoFangType "m" plays
-- as Windows Media, "r" as RealPlayer.
INSERT INTO ZQ_Video (MediaType, BoFangType, VideoName, FromURL, OrderNumber) SELECT OAID, 'm', '新员工入职培训', 'http://media.example.com/training/onboarding.mp4', 1 FROM OA_Dictionary WHERE ZDType = '5' AND TypeName = '培训视频';
INSERT INTO ZQ_Video (MediaType, BoFangType, VideoName, FromURL, OrderNumber) SELECT OAID, 'm', '办公系统操作入门', 'http://media.example.com/training/oa-basics.mp4', 2 FROM OA_Dictionary WHERE ZDType = '5' AND TypeName = '培训视频';
INSERT INTO ZQ_Video (MediaType, BoFangType, VideoName, FromURL, OrderNumber) SELECT OAID, 'r', '公司宣传片', 'http://media.example.com/company/profile.mp4', 1 FROM OA_Dictionary WHERE ZDType = '5' AND TypeName = '企业宣传';
