// The exam deferral's calls (DeferralCalls): one JSON text per call, on an address made from
// bname at each call, the user named by the id as text, read here into the record the
// screen shows.
#include "facade/DeferralCalls.h"

#include "facade/ResultReaders.h"
#include "facade/ServiceCall.h"
#include "soap/selection/PELXHksqService.h"

using facade_detail::actionMessageOf;
using facade_detail::forUser;
using facade_detail::recordOf;
using facade_detail::userText;

namespace {

constexpr const char* kHksqNoTerm = "";  // the activities are asked for every term

Reply<Page<DeferralCourseRow>> deferralPageOf(const Reply<std::string>& text, int pagesize) {
    return recordOf(text, readDeferralPage).then([pagesize](const DeferralPage& page) {
        return pageOfSize(page.rows, pagesize);
    });
}

}  // namespace

#define HKSQ_TEXT(op, request) \
    PELX_REPLY(PELXHksqService, op, facade_detail::perCallURL(bname(), kDeferralServicePath), request)

Reply<DeferralQuery> DeferralCalls::Hksq_hdmcshzt() {
    auto request = forUser<PELXHksqService_Hksq_hdmcshzt>(userText(umcid()));
    request->xnxq = kHksqNoTerm;  // present and empty
    return recordOf(HKSQ_TEXT(Hksq_hdmcshzt, request), readDeferralQuery);
}

Reply<Page<DeferralCourseRow>> DeferralCalls::Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(
    const Text& xnxq, const Text& cjid, const Text& kcmc, const Text& dmmc, int pagenow, int pagesize) {
    if (pagenow < 1) return NoAnswer::NotReached;
    auto request = forUser<PELXHksqService_Hkdq_Kclb>(userText(umcid()));
    request->xnxq = xnxq;
    request->cjid = cjid;
    request->dmmc = dmmc;  // the state's name goes before the course name
    request->kcmc = kcmc;
    request->pagenow = static_cast<double>(pagenow);
    request->pagesize = static_cast<double>(pagesize);
    return deferralPageOf(HKSQ_TEXT(Hkdq_Kclb, request), pagesize);
}

Reply<std::string> DeferralCalls::Hkdq_TjsqOfksqidHkyy(const Text& ksqid, const Text& hkyy) {
    auto request = forUser<PELXHksqService_Hkdq_Tjsq>(userText(umcid()));
    request->ksqid = ksqid;
    request->hkyy = hkyy;
    return actionMessageOf(HKSQ_TEXT(Hkdq_Tjsq, request));
}

Reply<Page<DeferralCourseRow>> DeferralCalls::Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
    const Text& ksqid, const Text& xnxq, const Text&, const Text& dmmc, const Text& kcmc, const Text& cjid, int pagenow,
    int pagesize) {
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

#undef HKSQ_TEXT
