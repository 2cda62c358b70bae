#pragma once
// The exam deferral's calls (facade->deferral()): the query form, the course pages, the
// application and its deletion. On bname + kDeferralServicePath, made at each call; one JSON
// text per call, the user named by the id as text, read into the records of
// facade/DeferralRecords.h, as the registration's are. The course list comes in pages of
// `pagesize` rows (facade/Page.h, pageOfSize).
#include <string>

#include "facade/AcademicRecords.h"
#include "facade/FacadePart.h"
#include "facade/Page.h"
#include "facade/Reply.h"

class DeferralCalls : public FacadePart {
public:
    explicit DeferralCalls(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    static constexpr const char* kDeferralServicePath = "KEY/PelxhksqService.asmx";

    Reply<DeferralQuery> Hksq_hdmcshzt();  // "xnxq" always present and empty
    Reply<Page<DeferralCourseRow>> Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(const Text& xnxq, const Text& cjid,
                                                                              const Text& kcmc, const Text& dmmc,
                                                                              int pagenow, int pagesize);
    // The application answers its confirmation ("str"; "" when it gave none).
    Reply<std::string> Hkdq_TjsqOfksqidHkyy(const Text& ksqid, const Text& hkyy);
    // The deletion answers the list's first page as it now is. hkyy is not sent: a deletion
    // has no reason.
    Reply<Page<DeferralCourseRow>> Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
        const Text& ksqid, const Text& xnxq, const Text& hkyy, const Text& dmmc, const Text& kcmc, const Text& cjid,
        int pagenow, int pagesize);
};
