// The course-registration and exam-deferral wrappers: one JSON text per call, on an
// address made from bname at each call, the user named by the id as text, read here into
// the record the screen shows.
#include "facade/PELXWebServiceHelper.h"
#include "facade/ResultReaders.h"
#include "facade/ServiceCall.h"
#include "soap/selection/PELXHksqService.h"
#include "soap/selection/Xkbm.h"

using facade_detail::forUser;
using facade_detail::recordOf;
using facade_detail::userText;

namespace {

constexpr const char* kHksqNoTerm = "";  // the activities are asked for every term

// What an action's answer tells the student: its "str" (the school's no is a refusal).
Reply<std::string> actionMessageOf(const Reply<std::string>& text) {
    // documentOf turns the text into a ResultDocument first, and the message is looked up only in
    // such a document. One without a message still counts as an answer and gives an empty text, so
    // a caller that gets "" has a success without words, not a failure.
    return facade_detail::documentOf(text).then(
        [](const ResultDocument& document) { return document.actionMessage().value_or(""); });
}

}  // namespace

// The address is put together where the macro is expanded, so each call takes the bname of that
// moment. bname() is unqualified: the macro works inside members of the helper, and the functions
// in the unnamed namespace are given the finished reply instead.
#define XKBM_TEXT(op, request) \
    PELX_REPLY(Xkbm, op, facade_detail::perCallURL(bname(), kRegistrationServicePath), request)
#define HKSQ_TEXT(op, request) \
    PELX_REPLY(PELXHksqService, op, facade_detail::perCallURL(bname(), kDeferralServicePath), request)

// ---------------------------------------------------------------- course registration

Reply<SelectionOverview> PELXWebServiceHelper::Xk_xfyq() {
    return recordOf(XKBM_TEXT(Xk_xfyq, forUser<Xkbm_Xk_xfyq>(userText(umcid()))), readSelectionOverview);
}

namespace {
// The page numbers go as decimal texts.
template <class Request>
std::shared_ptr<Request> pageRequest(const PELXWebServiceHelper::Text& user, const PELXWebServiceHelper::Text& type,
                                     const PELXWebServiceHelper::Text& xklb, int pagenow, int pagesize) {
    // forUser makes the request with the user already in it, and only the list's own fields are
    // filled here. Request is a template parameter because Xkbm_Kxkc and Xkbm_Yxkc are separate
    // types that share these four field names.
    auto request = forUser<Request>(user);
    request->type = type;
    request->xklb = xklb;
    request->pagenow = std::to_string(pagenow);
    request->pagesize = std::to_string(pagesize);
    return request;
}

// pagesize must be the number that went out in the request, since the end of the list is judged by
// it: asked for 20, a page of 20 rows sets more, one of 7 clears it, and one of 0 rows sets it
// again. The school's message travels along as the page's note.
Reply<Page<RegistrationRow>> registrationPageOf(const Reply<std::string>& text, int pagesize) {
    return recordOf(text, readRegistrationPage).then([pagesize](const RegistrationPage& page) {
        return pageOfSize(page.rows, pagesize, page.message);
    });
}

// Judges the end as registrationPageOf does, but hands over no message, so the page's note stays
// empty. The deferral list and the deletion both end here.
Reply<Page<DeferralCourseRow>> deferralPageOf(const Reply<std::string>& text, int pagesize) {
    return recordOf(text, readDeferralPage).then([pagesize](const DeferralPage& page) {
        return pageOfSize(page.rows, pagesize);
    });
}
}  // namespace

Reply<Page<RegistrationRow>> PELXWebServiceHelper::KxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb,
                                                                                int pagenow, int pagesize) {
    // Stops before a request is built, so a page of 0 or less costs no call and the caller sees
    // NotReached instead of an empty page.
    if (pagenow < 1) return NoAnswer::NotReached;
    return registrationPageOf(
        XKBM_TEXT(Kxkc, pageRequest<Xkbm_Kxkc>(userText(umcid()), type, xklb, pagenow, pagesize)), pagesize);
}

// Differs from KxkcOftypeXklbPagenowPagesize only in the operation and its request type; paging
// and reading live in the two shared helpers, so both lists end by the same rule.
Reply<Page<RegistrationRow>> PELXWebServiceHelper::YxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb,
                                                                                int pagenow, int pagesize) {
    if (pagenow < 1) return NoAnswer::NotReached;
    return registrationPageOf(
        XKBM_TEXT(Yxkc, pageRequest<Xkbm_Yxkc>(userText(umcid()), type, xklb, pagenow, pagesize)), pagesize);
}

Reply<std::string> PELXWebServiceHelper::Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(const Text& xsid, const Text& xkjdid,
                                                                          const Text& kxkcid, long yx, long xx,
                                                                          long clfs) {
    auto request = forUser<Xkbm_Xk_xktj>(userText(umcid()));
    request->xsid = xsid;
    request->xkjdid = xkjdid;
    request->kxkcid = kxkcid;
    // The request's number fields are given as doubles. A long converts exactly up to 2 to the
    // power of 53, beyond which neighbouring values can fall together.
    request->yx = static_cast<double>(yx);
    request->xx = static_cast<double>(xx);
    request->clfs = static_cast<double>(clfs);
    return actionMessageOf(XKBM_TEXT(Xk_xktj, request));
}

Reply<std::string> PELXWebServiceHelper::Xk_kctxOfkcidTypeSfkt(const Text& kcid, const Text& type, long sfkt) {
    auto request = forUser<Xkbm_Xkbm_tx>(userText(umcid()));
    request->type = type;  // the type goes before the course
    request->kcid = kcid;
    request->sfkt = static_cast<double>(sfkt);
    return actionMessageOf(XKBM_TEXT(Xkbm_tx, request));
}

Reply<std::string> PELXWebServiceHelper::Cxbm_tjxqOfIdBmzt(const Text& id, const Text& bmzt) {
    auto request = forUser<Xkbm_Cxbm_tjxq>(userText(umcid()));
    request->id_ = id;
    request->bmzt = bmzt;
    return actionMessageOf(XKBM_TEXT(Cxbm_tjxq, request));
}

Reply<std::string> PELXWebServiceHelper::kjbm_tjxqOfsjidXsidKslxPxlxLxdh(const Text& sjid, const Text& xsid,
                                                                        const Text& kslx, const Text& pxlx,
                                                                        const Text& lxdh) {
    auto request = forUser<Xkbm_kjbm_tjxq>(userText(umcid()));
    request->sjid = sjid;
    request->xsid = xsid;
    request->kslx = kslx;
    request->pxlx = pxlx;
    request->lxdh = lxdh;
    return actionMessageOf(XKBM_TEXT(kjbm_tjxq, request));
}

// ---------------------------------------------------------------- exam deferral

Reply<DeferralQuery> PELXWebServiceHelper::Hksq_hdmcshzt() {
    auto request = forUser<PELXHksqService_Hksq_hdmcshzt>(userText(umcid()));
    request->xnxq = kHksqNoTerm;  // present and empty
    return recordOf(HKSQ_TEXT(Hksq_hdmcshzt, request), readDeferralQuery);
}

Reply<Page<DeferralCourseRow>> PELXWebServiceHelper::Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(
    const Text& xnxq, const Text& cjid, const Text& kcmc, const Text& dmmc, int pagenow, int pagesize) {
    if (pagenow < 1) return NoAnswer::NotReached;
    auto request = forUser<PELXHksqService_Hkdq_Kclb>(userText(umcid()));
    request->xnxq = xnxq;
    request->cjid = cjid;
    request->dmmc = dmmc;  // the state's name goes before the course name
    request->kcmc = kcmc;
    // Here the page numbers go as numbers, where pageRequest writes them as decimal texts: page 2
    // is 2.0 in this request and "2" in that one. pageRequest can therefore not serve the deferral
    // calls.
    request->pagenow = static_cast<double>(pagenow);
    request->pagesize = static_cast<double>(pagesize);
    return deferralPageOf(HKSQ_TEXT(Hkdq_Kclb, request), pagesize);
}

Reply<std::string> PELXWebServiceHelper::Hkdq_TjsqOfksqidHkyy(const Text& ksqid, const Text& hkyy) {
    auto request = forUser<PELXHksqService_Hkdq_Tjsq>(userText(umcid()));
    request->ksqid = ksqid;
    request->hkyy = hkyy;
    return actionMessageOf(HKSQ_TEXT(Hkdq_Tjsq, request));
}

// The deletion answers with a page of courses rather than a message, so it takes the list's
// filters and page numbers beside ksqid and ends in deferralPageOf. The unnamed parameter stands
// where the method's name has Hkyy; it is accepted and not sent.
Reply<Page<DeferralCourseRow>> PELXWebServiceHelper::Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
    const Text& ksqid, const Text& xnxq, const Text&, const Text& dmmc, const Text& kcmc, const Text& cjid,
    int pagenow, int pagesize) {
    auto request = forUser<PELXHksqService_Hkdq_DelDss>(userText(umcid()));  // the deletion has no reason
    request->ksqid = ksqid;
    request->xnxq = xnxq;
    request->cjid = cjid;
    request->dmmc = dmmc;
    request->kcmc = kcmc;
    request->pagenow = static_cast<double>(pagenow);
    request->pagesize = static_cast<double>(pagesize);
    return deferralPageOf(HKSQ_TEXT(Hkdq_DelDss, request), pagesize);
}

#undef XKBM_TEXT
#undef HKSQ_TEXT
