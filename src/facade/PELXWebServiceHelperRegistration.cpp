// The course-registration and exam-deferral wrappers: one JSON text per call, on an
// address made from bname at each call, the user named by the id as text.
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "soap/selection/PELXHksqService.h"
#include "soap/selection/Xkbm.h"

using facade_detail::forUser;
using facade_detail::userText;

namespace {

constexpr const char* kHksqNoTerm = "";  // the activities are asked for every term

// A page below 1 means "no more": it is never asked for.
bool isPage(const PELXWebServiceHelper::Text& page) { return !page || fnd::leadingInteger(*page) >= 1; }

}  // namespace

#define XKBM_TEXT(op, request) \
    PELX_RESULT(Xkbm, op, facade_detail::perCallURL(bname(), kRegistrationServicePath), request)
#define HKSQ_TEXT(op, request) \
    PELX_RESULT(PELXHksqService, op, facade_detail::perCallURL(bname(), kDeferralServicePath), request)

// ---------------------------------------------------------------- course registration

PELXWebServiceHelper::Text PELXWebServiceHelper::Xk_xfyq() {
    return XKBM_TEXT(Xk_xfyq, forUser<Xkbm_Xk_xfyq>(userText(umcid())));
}

namespace {
template <class Request>
std::shared_ptr<Request> pageRequest(const PELXWebServiceHelper::Text& user, const PELXWebServiceHelper::Text& type,
                                     const PELXWebServiceHelper::Text& xklb, const PELXWebServiceHelper::Text& pagenow,
                                     const PELXWebServiceHelper::Text& pagesize) {
    auto request = forUser<Request>(user);
    request->type = type;
    request->xklb = xklb;
    request->pagenow = pagenow;
    request->pagesize = pagesize;
    return request;
}
}  // namespace

PELXWebServiceHelper::Text PELXWebServiceHelper::KxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb,
                                                                              const Text& pagenow,
                                                                              const Text& pagesize) {
    if (!isPage(pagenow)) return std::nullopt;
    return XKBM_TEXT(Kxkc, pageRequest<Xkbm_Kxkc>(userText(umcid()), type, xklb, pagenow, pagesize));
}

PELXWebServiceHelper::Text PELXWebServiceHelper::YxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb,
                                                                              const Text& pagenow,
                                                                              const Text& pagesize) {
    if (!isPage(pagenow)) return std::nullopt;
    return XKBM_TEXT(Yxkc, pageRequest<Xkbm_Yxkc>(userText(umcid()), type, xklb, pagenow, pagesize));
}

PELXWebServiceHelper::Text PELXWebServiceHelper::Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(const Text& xsid, const Text& xkjdid,
                                                                                  const Text& kxkcid, long yx, long xx,
                                                                                  long clfs) {
    auto request = forUser<Xkbm_Xk_xktj>(userText(umcid()));
    request->xsid = xsid;
    request->xkjdid = xkjdid;
    request->kxkcid = kxkcid;
    request->yx = static_cast<double>(yx);
    request->xx = static_cast<double>(xx);
    request->clfs = static_cast<double>(clfs);
    return XKBM_TEXT(Xk_xktj, request);
}

PELXWebServiceHelper::Text PELXWebServiceHelper::Xk_kctxOfkcidTypeSfkt(const Text& kcid, const Text& type, long sfkt) {
    auto request = forUser<Xkbm_Xkbm_tx>(userText(umcid()));
    request->type = type;  // the type goes before the course
    request->kcid = kcid;
    request->sfkt = static_cast<double>(sfkt);
    return XKBM_TEXT(Xkbm_tx, request);
}

PELXWebServiceHelper::Text PELXWebServiceHelper::Cxbm_tjxqOfIdBmzt(const Text& id, const Text& bmzt) {
    auto request = forUser<Xkbm_Cxbm_tjxq>(userText(umcid()));
    request->id_ = id;
    request->bmzt = bmzt;
    return XKBM_TEXT(Cxbm_tjxq, request);
}

PELXWebServiceHelper::Text PELXWebServiceHelper::kjbm_tjxqOfsjidXsidKslxPxlxLxdh(const Text& sjid, const Text& xsid,
                                                                                const Text& kslx, const Text& pxlx,
                                                                                const Text& lxdh) {
    auto request = forUser<Xkbm_kjbm_tjxq>(userText(umcid()));
    request->sjid = sjid;
    request->xsid = xsid;
    request->kslx = kslx;
    request->pxlx = pxlx;
    request->lxdh = lxdh;
    return XKBM_TEXT(kjbm_tjxq, request);
}

// ---------------------------------------------------------------- exam deferral

PELXWebServiceHelper::Text PELXWebServiceHelper::Hksq_hdmcshzt() {
    auto request = forUser<PELXHksqService_Hksq_hdmcshzt>(userText(umcid()));
    request->xnxq = kHksqNoTerm;  // present and empty
    return HKSQ_TEXT(Hksq_hdmcshzt, request);
}

PELXWebServiceHelper::Text PELXWebServiceHelper::Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(
    const Text& xnxq, const Text& cjid, const Text& kcmc, const Text& dmmc, long pagenow, long pagesize) {
    if (pagenow < 1) return std::nullopt;
    auto request = forUser<PELXHksqService_Hkdq_Kclb>(userText(umcid()));
    request->xnxq = xnxq;
    request->cjid = cjid;
    request->dmmc = dmmc;  // the state's name goes before the course name
    request->kcmc = kcmc;
    request->pagenow = static_cast<double>(pagenow);
    request->pagesize = static_cast<double>(pagesize);
    return HKSQ_TEXT(Hkdq_Kclb, request);
}

PELXWebServiceHelper::Text PELXWebServiceHelper::Hkdq_TjsqOfksqidHkyy(const Text& ksqid, const Text& hkyy) {
    auto request = forUser<PELXHksqService_Hkdq_Tjsq>(userText(umcid()));
    request->ksqid = ksqid;
    request->hkyy = hkyy;
    return HKSQ_TEXT(Hkdq_Tjsq, request);
}

PELXWebServiceHelper::Text PELXWebServiceHelper::Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
    const Text& ksqid, const Text& xnxq, const Text&, const Text& dmmc, const Text& kcmc, const Text& cjid,
    long pagenow, long pagesize) {
    auto request = forUser<PELXHksqService_Hkdq_DelDss>(userText(umcid()));  // the deletion has no reason
    request->ksqid = ksqid;
    request->xnxq = xnxq;
    request->cjid = cjid;
    request->dmmc = dmmc;
    request->kcmc = kcmc;
    request->pagenow = static_cast<double>(pagenow);
    request->pagesize = static_cast<double>(pagesize);
    return HKSQ_TEXT(Hkdq_DelDss, request);
}
