// The kinds of record whose rich text shows the editor's pictures, and
// where each keeps its bodies. Each kind lists the pictures its bodies show
// in OA_Picture under two Sources (listPictures, runtime/output/
// picture_listing.h): its own,
// which go with the record, and those it only shows. Its module registers
// the /file/ guard's listing of both with the rule of the record's readers
// (pictureListing); the upgrade and the sample organisation read the bodies
// from the columns named here.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "runtime/files/namespace.h"

namespace lumora::runtime::files {

// How the record's own page turns its body into the markup it sanitizes:
// as it is, or as the forum writes a post (getlongtext: line ends to
// "<br>", blanks to "&nbsp;", which breaks "<img src=...>").
enum class BodyForm { Rich, LongText };

// The Sources of one kind's rows in OA_Picture and OA_PictureFile.
struct PictureSources {
  std::string_view own;    // pictures the record's author stored for it
  std::string_view shown;  // pictures of other records or accounts it shows
};

struct PictureKind {
  std::string_view name;  // "workplan.plans", in reports and tests
  PictureSources sources;
  std::string_view table;   // the record's table
  std::string_view key;     // its key column, OA_Picture.SourceID
  std::string_view author;  // the column of the account that wrote it; "" when none is kept
  // SQL over the record's columns giving 'S' when the author is a staff
  // account and 'C' when a customer of the portal.
  std::string_view authorKind = "'S'";
  std::array<std::string_view, 2> bodies = {};  // the rich-text columns ("" for none)
  std::string_view condition = "";  // which rows of the table are such records, "" all
  BodyForm form = BodyForm::Rich;
};

inline constexpr PictureKind kMailPictures{
    "mail", {"1", "1Q"}, "ZQ_Email", "ZQID", "EmailFrom", "'S'", {"EmailContent"},
    // Mail fetched from outside was written by no account of the system.
    "EOAID IS NULL"};
// A meeting's notice and its minutes, both written by its organiser.
inline constexpr PictureKind kMeetingPictures{
    "meetings", {"M", "MQ"}, "OA_MeetingReg", "OAID", "RegMan", "'S'", {"MeetingDis", "HeaderContent"}};
inline constexpr PictureKind kKnowledgePictures{
    "helpdesk.knowledge", {"KB", "KBQ"}, "QA_Knowledge", "QAID", "UserName", "'S'", {"ODContent"}};
inline constexpr PictureKind kRequestPictures{
    "helpdesk.requests", {"QA", "QAQ"}, "QA_Manage", "QAID", "Author",
    // The portal stores a customer's own request with him as its author
    // and its customer alike.
    "CASE WHEN Author = UserName THEN 'C' ELSE 'S' END", {"ODContent"}};
inline constexpr PictureKind kRequestRecordPictures{
    "helpdesk.records", {"QR", "QRQ"}, "QA_Accept", "QAID", "Acceptor", "'S'", {"ODContent"}};
inline constexpr PictureKind kArticlePictures{
    "information.articles", {"IA", "IAQ"}, "OA_Infor_Article", "ArticleID", "UserName", "'S'", {"content"}};
inline constexpr PictureKind kPlanPictures{
    "workplan.plans", {"WP", "WPQ"}, "OA_Work_Plan", "ZQID", "Sponsor", "'S'", {"Content"}};
inline constexpr PictureKind kReportPictures{
    "workplan.reports", {"WR", "WRQ"}, "OA_WorkPlan_Report", "ZQID", "UserName", "'S'", {"ProContent"}};
inline constexpr PictureKind kDocumentPictures{
    "documents.drafts", {"OD", "ODQ"}, "OD_Manage", "ODID", "Author", "'S'", {"ODContent"}};
inline constexpr PictureKind kRevisionPictures{
    "documents.revisions", {"OR", "ORQ"}, "OD_Accept", "ODID", "Acceptor", "'S'", {"ODContent"}};
inline constexpr PictureKind kLibraryPictures{
    "documents.library", {"DL", "DLQ"}, "OA_Document", "OAID", "UserName", "'S'", {"DocContent"}};
// The drafting form's body templates keep no author.
inline constexpr PictureKind kDocumentTemplatePictures{
    "documents.templates", {"DT", "DTQ"}, "OD_GongWenModel", "OAID", "", "'S'", {"Content"}};
inline constexpr PictureKind kMailTemplatePictures{
    "desk.mailTemplates", {"ET", "ETQ"}, "ZQ_EmailModel", "ZQID", "UserName", "'S'", {"Content"}};
inline constexpr PictureKind kSignaturePictures{
    "mail.signatures", {"ES", "ESQ"}, "OA_EmailQianMing", "OAID", "UserName", "'S'", {"QMContent"}};
inline constexpr PictureKind kForumPictures{
    "forum.posts", {"FP", "FPQ"}, "OA_ForumDetail", "fdid", "UserName", "'S'", {"fddetail"}, "", BodyForm::LongText};

// Every kind, in the order the upgrade lists them.
std::span<const PictureKind> pictureKinds();

// Whether the Source is one kind's own (its pictures go with the record).
bool isOwnSource(std::string_view source);

}  // namespace lumora::runtime::files
