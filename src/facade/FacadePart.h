#pragma once
// What every part of the facade shares: the facade that owns it, and through it the
// student's session. A part's calls read the session's fields (umcid(), bname(), the
// service addresses) at the moment they build a request, as the facade's own calls do.
#include "facade/StudentSession.h"

class PELXWebServiceHelper;

class FacadePart {
public:
    using Text = StudentSession::Text;
    using Number = StudentSession::Number;
    using Id = StudentSession::Id;

protected:
    // The facade outlives its parts: it makes them and holds them to its end.
    explicit FacadePart(PELXWebServiceHelper& facade) : facade_(facade) {}
    ~FacadePart() = default;

#define PELX_PART_FIELD(name, Name, Type) Type name() const;
    PELX_SESSION_FIELDS(PELX_PART_FIELD)
#undef PELX_PART_FIELD

    PELXWebServiceHelper& facade_;
};
