#pragma once
// The course registration's calls (facade->registration()): the stages and credits, the
// course lists and their actions. On bname + kRegistrationServicePath, made at each call;
// one JSON text per call, the user named by the id as text, read into the records of
// facade/RegistrationRecords.h. documentOf (ServiceCall.h) says how a text that is no
// document, or one without its header, fails. The lists come in pages of `pagesize` rows
// (facade/Page.h, pageOfSize).
#include <string>

#include "facade/AcademicRecords.h"
#include "facade/FacadePart.h"
#include "facade/Page.h"
#include "facade/Reply.h"

class RegistrationCalls : public FacadePart {
public:
    explicit RegistrationCalls(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    static constexpr const char* kRegistrationServicePath = "KEY/PelxXkbmService.asmx";

    Reply<SelectionOverview> Xk_xfyq();
    // The page's note is the school's "str", shown for a page without rows.
    Reply<Page<RegistrationRow>> KxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb, int pagenow,
                                                               int pagesize);
    Reply<Page<RegistrationRow>> YxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb, int pagenow,
                                                               int pagesize);
    // A row's action answers the school's words for the student ("str"; "" when it gave none).
    Reply<std::string> Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(const Text& xsid, const Text& xkjdid, const Text& kxkcid,
                                                         long yx, long xx, long clfs);
    Reply<std::string> Xk_kctxOfkcidTypeSfkt(const Text& kcid, const Text& type, long sfkt);
    Reply<std::string> Cxbm_tjxqOfIdBmzt(const Text& id, const Text& bmzt);
    Reply<std::string> kjbm_tjxqOfsjidXsidKslxPxlxLxdh(const Text& sjid, const Text& xsid, const Text& kslx,
                                                       const Text& pxlx, const Text& lxdh);
};
