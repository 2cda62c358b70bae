#pragma once
// The roll call and the lecture check-in are one pair of screens (a list of rows that have
// a check-in, a detail with a code field); this is everything in which the two differ.
#include <optional>
#include <string>

#include "facade/NewsRows.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/Color.h"

namespace academic {

using CheckInRow = PELXNewsService_PublicStruct;

struct CheckInKind {
    using Helper = PELXWebServiceHelper;

    std::string title;         // the navigation title of the list and of the detail
    std::string loadingLabel;  // the overlay while the list loads
    Reply<Helper::NewsRowList> (Helper::*list)();
    // The detail line of a list row.
    std::string (*listLine)(const CheckInRow&);
    // A row the school marks "-1" (outside the check-in time) is refused before asking.
    bool refusesClosedRow;
    // Asks whether the row's check-in is open.
    Reply<std::string> (*queryState)(Helper&, const CheckInRow&);
    // The message of a state answer that keeps the detail closed, or nothing.
    std::optional<std::string> (*stateRefusal)(const std::string& answer);
    // The check-in id sent with the code: the state answer, or the row's `Qdztid`.
    bool idFromStateAnswer;
    std::string rowTitles[2];  // the detail's first two rows
    // The detail's arrangement text.
    std::string (*arrangement)(const CheckInRow&);
    std::string placeholder;
    ui::Color (*buttonColour)();
    // The submit also needs the row open ("0") and a check-in id.
    bool submitNeedsOpenRow;
    // The return key submits too (and so a submit first puts the keyboard away).
    bool returnSubmits;
    double contentFontSize;
    std::string successLabel;
    Reply<std::string> (Helper::*checkIn)(const Helper::Text& code, const Helper::Text& id);

    static const CheckInKind& rollCall();
    static const CheckInKind& lecture();
};

}  // namespace academic
