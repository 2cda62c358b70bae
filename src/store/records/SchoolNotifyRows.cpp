/*
 * Builds one shared record on the first call, its optional texts empty instead of nullopt; later
 * calls return the same object.
 */
#include "store/records/SchoolNotifyRows.h"

#include <optional>
#include <string>
#include <type_traits>

const SchoolNotifyXMPP& storedSchoolNotifyStart() {
    static const SchoolNotifyXMPP start = [] {
        SchoolNotifyXMPP empty;
        SchoolNotifyXMPP::forEachColumn(empty, [](const storetable::Column&, auto& field) {
            // Selects text columns only; conid, an optional integer, stays nullopt.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::optional<std::string>>)
                field = std::string();
        });
        return empty;
    }();
    return start;
}
