// The course registration's calls (RegistrationCalls): one JSON text per call, on an address
// made from bname at each call, the user named by the id as text, read here into the record
// the screen shows.
#include "facade/RegistrationCalls.h"

#include "facade/ResultReaders.h"
#include "facade/ServiceCall.h"
#include "soap/selection/Xkbm.h"

using facade_detail::actionMessageOf;
using facade_detail::forUser;
using facade_detail::recordOf;
using facade_detail::userText;

namespace {

// The page numbers go as decimal texts.
template <class Request>
std::shared_ptr<Request> registrationPageRequest(const RegistrationCalls::Text& user,
                                                 const RegistrationCalls::Text& type,
                                                 const RegistrationCalls::Text& xklb, int pagenow, int pagesize) {
    // Both list operations take the same four fields but have their own request types, hence the
    // template. Page 3 of 20 rows goes out as "3" and "20".
    auto request = forUser<Request>(user);
    request->type = type;
    request->xklb = xklb;
    request->pagenow = std::to_string(pagenow);
    request->pagesize = std::to_string(pagesize);
    return request;
}

// pagesize has to be the one sent with the request, because a page with fewer rows is taken for
// the last: of 20 asked, 20 rows keep more true and 12 make it false. No rows at all also leaves
// more true, so the page can be asked for again.
Reply<Page<RegistrationRow>> registrationPageOf(const Reply<std::string>& text, int pagesize) {
    return recordOf(text, readRegistrationPage).then([pagesize](const RegistrationPage& page) {
        return pageOfSize(page.rows, pagesize, page.message);
    });
}

}  // namespace

// Expanded inside a member, it calls bname() anew for each call, so no address is kept here
// between calls.
#define XKBM_TEXT(op, request) \
    PELX_REPLY(Xkbm, op, facade_detail::perCallURL(bname(), kRegistrationServicePath), request)

Reply<SelectionOverview> RegistrationCalls::Xk_xfyq() {
    // The user is the whole request: no filter and no page number is set.
    return recordOf(XKBM_TEXT(Xk_xfyq, forUser<Xkbm_Xk_xfyq>(userText(umcid()))), readSelectionOverview);
}

Reply<Page<RegistrationRow>> RegistrationCalls::KxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb,
                                                                              int pagenow, int pagesize) {
    // Checked before anything is built or sent; the caller sees a page that was not reached, not
    // an empty one.
    if (pagenow < 1) return NoAnswer::NotReached;
    return registrationPageOf(
        XKBM_TEXT(Kxkc, registrationPageRequest<Xkbm_Kxkc>(userText(umcid()), type, xklb, pagenow, pagesize)),
        pagesize);
}

// Follows the same path as KxkcOftypeXklbPagenowPagesize, with Yxkc as operation and request type;
// the two share the rule for the list's end.
Reply<Page<RegistrationRow>> RegistrationCalls::YxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb,
                                                                              int pagenow, int pagesize) {
    if (pagenow < 1) return NoAnswer::NotReached;
    return registrationPageOf(
        XKBM_TEXT(Yxkc, registrationPageRequest<Xkbm_Yxkc>(userText(umcid()), type, xklb, pagenow, pagesize)),
        pagesize);
}

Reply<std::string> RegistrationCalls::Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(const Text& xsid, const Text& xkjdid,
                                                                        const Text& kxkcid, long yx, long xx,
                                                                        long clfs) {
    auto request = forUser<Xkbm_Xk_xktj>(userText(umcid()));
    request->xsid = xsid;
    request->xkjdid = xkjdid;
    request->kxkcid = kxkcid;
    // The whole numbers go as doubles, exact up to 2 to the power of 53.
    request->yx = static_cast<double>(yx);
    request->xx = static_cast<double>(xx);
    request->clfs = static_cast<double>(clfs);
    return actionMessageOf(XKBM_TEXT(Xk_xktj, request));
}

Reply<std::string> RegistrationCalls::Xk_kctxOfkcidTypeSfkt(const Text& kcid, const Text& type, long sfkt) {
    auto request = forUser<Xkbm_Xkbm_tx>(userText(umcid()));
    request->type = type;  // the type goes before the course
    request->kcid = kcid;
    request->sfkt = static_cast<double>(sfkt);
    return actionMessageOf(XKBM_TEXT(Xkbm_tx, request));
}

// Both values stay texts; bmzt is not converted to a number as sfkt is in Xk_kctxOfkcidTypeSfkt.
Reply<std::string> RegistrationCalls::Cxbm_tjxqOfIdBmzt(const Text& id, const Text& bmzt) {
    auto request = forUser<Xkbm_Cxbm_tjxq>(userText(umcid()));
    request->id_ = id;
    request->bmzt = bmzt;
    return actionMessageOf(XKBM_TEXT(Cxbm_tjxq, request));
}

Reply<std::string> RegistrationCalls::kjbm_tjxqOfsjidXsidKslxPxlxLxdh(const Text& sjid, const Text& xsid,
                                                                      const Text& kslx, const Text& pxlx,
                                                                      const Text& lxdh) {
    auto request = forUser<Xkbm_kjbm_tjxq>(userText(umcid()));
    request->sjid = sjid;
    request->xsid = xsid;
    request->kslx = kslx;
    request->pxlx = pxlx;
    request->lxdh = lxdh;
    // Ends like the other actions: the text goes to actionMessageOf, so the caller gets the
    // answer's words and not a record.
    return actionMessageOf(XKBM_TEXT(kjbm_tjxq, request));
}

#undef XKBM_TEXT
