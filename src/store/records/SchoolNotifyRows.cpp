#include "store/records/SchoolNotifyRows.h"

#include <type_traits>

SchoolNotifyXMPP schoolNotifyFromRow(const fnd::ValueMap& row) {
    // Every text starts empty, so a column the row lacks reads as the empty text too.
    SchoolNotifyXMPP empty;
    SchoolNotifyXMPP::forEachColumn(empty, [](const storetable::Column&, auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::optional<std::string>>)
            field = std::string();
    });
    return storetable::readRow(row, std::move(empty));
}
