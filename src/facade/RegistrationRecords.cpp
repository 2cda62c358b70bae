/*
 * Turns the service's result documents into the registration records and holds the table that ties
 * each course list to its request values and row action. A reader returns nothing for an
 * unsuccessful document; a successful one gives a record even when it has no rows, so an empty
 * list stays distinct from a failed call.
 */
#include "facade/RegistrationRecords.h"
#include "facade/ResultReaders.h"
#include "platform/foundation/Value.h"

using resultdoc::leaf;
using resultdoc::leafInteger;
using resultdoc::leafText;

namespace {

using Kind = RegistrationList::Kind;
// One row per Kind, in the field order of RegistrationList. GradeExamRegistrations, for example,
// is asked with Yxkc, type 11 and xklb 1, and its rows are withdrawn with Xkbm_tx, type 11.
const RegistrationList kLists[] = {
    {Kind::SelectedCourses, "Yxkc", "9", "20", "Xkbm_tx", "9"},
    {Kind::StageCourses, "Kxkc", "9", nullptr, "Xk_xktj", nullptr},
    {Kind::RestudyRegistrations, "Yxkc", "10", "1", "Xkbm_tx", "10"},
    {Kind::OpenRestudyCourses, "Kxkc", "10", "1", "Cxbm_tjxq", nullptr},
    {Kind::GradeExamRegistrations, "Yxkc", "11", "1", "Xkbm_tx", "11"},
    {Kind::OpenGradeExams, "Kxkc", "11", "1", "kjbm_tjxq", nullptr},
};

}  // namespace

const RegistrationList& RegistrationList::of(Kind kind) {
    for (const auto& list : kLists)
        if (list.kind == kind) return list;
    // A Kind without a row above would be served as selected courses, withdrawal action included,
    // so a new Kind needs its own row.
    return kLists[0];
}

std::int64_t RegistrationRow::sfktValue() const { return fnd::leadingInteger(sfkt); }

std::optional<SelectionOverview> readSelectionOverview(const ResultDocument& document) {
    if (!document.succeeded()) return std::nullopt;
    SelectionOverview overview;
    for (const fnd::Value* stage : document.payloadRows("xkjd"))
        overview.stages.push_back({leafText(*stage, "xkjdmc"), leaf(*stage, "xkjdid")});
    // Without a row the credits stay unset, which differs from four empty figures.
    const auto credits = document.payloadRows("xfyqs");
    if (!credits.empty()) {
        const fnd::Value& c = *credits.front();
        overview.credits = CreditRequirement{leafText(c, "yxgxxf"), leafText(c, "gxxf"), leafText(c, "yxzxxf"),
                                             leafText(c, "zxxf")};
    }
    return overview;
}

std::optional<RegistrationPage> readRegistrationPage(const ResultDocument& document) {
    if (!document.succeeded()) return std::nullopt;
    RegistrationPage page;
    page.message = document.str().value_or("");
    for (const fnd::Value* row : document.payloadRows("kcs")) {
        const fnd::Value& r = *row;
        RegistrationRow out;
        out.kcmc = leafText(r, "kcmc");
        out.zxs = leafText(r, "zxs");
        out.xf = leafText(r, "xf");
        out.jsxm = leafText(r, "jsxm");
        out.skdd = leafText(r, "skdd");
        out.sj = leafText(r, "sj");
        out.kcsx = leafText(r, "kcsx");
        out.xnxq = leafText(r, "xnxq");
        out.xklb = leafText(r, "xklb");
        out.xkjd = leafText(r, "xkjd");
        out.bmsj = leafText(r, "bmsj");
        out.skdjmc = leafText(r, "skdjmc");
        out.cxfy = leafText(r, "cxfy");
        out.kcid = leaf(r, "kcid");
        out.id = leaf(r, "id");
        out.xsid = leaf(r, "xsid");
        out.sfkt = leaf(r, "sfkt");
        out.xxrsText = leafText(r, "xxrs");
        out.xzrsText = leafText(r, "xzrs");
        out.xxrs = leafInteger(r, "xxrs");
        out.xzrs = leafInteger(r, "xzrs");
        out.clfs = leafInteger(r, "clfs");
        out.jfkz = leafInteger(r, "jfkz");
        // Read as a decimal so that a part of a unit still counts as owed: with jfkz 1, a qfje of
        // 0.5 blocks the course, while with jfkz 0 even 300 does not.
        out.qfje = resultdoc::leafDecimal(r, "qfje");
        page.rows.push_back(std::move(out));
    }
    return page;
}
