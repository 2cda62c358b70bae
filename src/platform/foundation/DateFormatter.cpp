/*
 * Turns points in time into text or calendar fields and back through ICU. WallTime passes through
 * toUDate on its way into ICU and fromUDate on its way out, and an empty zone is resolved to the
 * device's zone at each call. A DateFormatter keeps its settings in Impl and builds the ICU
 * formatter on first use; setters drop it, and format and parse hold the mutex while using it. The
 * styled, dateParts and fromDateParts functions build their own ICU object per call and share no
 * state.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/IcuText.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace fnd {

using detail::u;
using detail::utf8;

namespace {

std::string resolveZone(const std::string& zone) { return zone.empty() ? Clock::current().timeZone() : zone; }

icu::TimeZone* makeZone(const std::string& zone) {
    // ICU falls back to "Etc/Unknown" (GMT) for ids it does not know.
    return icu::TimeZone::createTimeZone(u(resolveZone(zone)));
}

// ICU counts milliseconds in a double, so the fraction keeps the microseconds: 1500 µs becomes
// 1.5.
UDate toUDate(WallTime t) {
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count()) /
           1000.0;
}

// ICU reads years of any length; beyond the clock's ends a date is held to them.
WallTime fromUDate(UDate d) {
    const double limit = kWallTimeLimitSeconds * 1000.0;
    // NaN becomes the epoch. The clamp has to come before the integer cast below, which is
    // undefined for values outside int64's range.
    d = std::isnan(d) ? 0.0 : std::clamp(d, -limit, limit);
    // Rounds rather than truncates, so a product that lands just under a whole microsecond does
    // not lose one.
    return WallTime(std::chrono::duration_cast<WallTime::duration>(
        std::chrono::microseconds(static_cast<std::int64_t>(std::llround(d * 1000.0)))));
}
}  // namespace

struct DateFormatter::Impl {
    std::string pattern, locale, zone;
    mutable std::mutex mutex;  // ICU formatters are not safe for concurrent use
    mutable std::unique_ptr<icu::SimpleDateFormat> fmt;
    mutable std::string builtForZone;

    // The caller must hold the mutex. The pointer stays owned by fmt and is good only until the
    // next rebuild. A failed build returns null and is tried again at the next call.
    icu::SimpleDateFormat* formatter() const {
        const std::string z = resolveZone(zone);
        // With an empty zone the device's zone can change between calls, so the cache is compared
        // with the resolved id, not with the setting.
        if (fmt && builtForZone == z) return fmt.get();
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(u(pattern), icu::Locale(locale.c_str()), status);
        if (U_FAILURE(status)) {
            fmt.reset();
            return nullptr;
        }
        f->adoptTimeZone(makeZone(z));
        f->setLenient(false);
        fmt = std::move(f);
        builtForZone = z;
        return fmt.get();
    }
};

DateFormatter::DateFormatter(std::string pattern, std::string locale, std::string zone)
    : impl_(std::make_unique<Impl>()) {
    impl_->pattern = std::move(pattern);
    impl_->locale = std::move(locale);
    impl_->zone = std::move(zone);
}

DateFormatter::DateFormatter(const DateFormatter& other)
    : DateFormatter(other.impl_->pattern, other.impl_->locale, other.impl_->zone) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    // The temporary's Impl is taken over whole, so this object gets its own mutex and no built
    // formatter.
    if (this != &other) impl_ = DateFormatter(other).impl_;
    return *this;
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setPattern(std::string pattern) {
    std::lock_guard lock(impl_->mutex);
    impl_->pattern = std::move(pattern);
    impl_->fmt.reset();
}

void DateFormatter::setLocale(std::string locale) {
    std::lock_guard lock(impl_->mutex);
    impl_->locale = std::move(locale);
    impl_->fmt.reset();
}

void DateFormatter::setTimeZone(std::string zone) {
    std::lock_guard lock(impl_->mutex);
    impl_->zone = std::move(zone);
    impl_->fmt.reset();
}

const std::string& DateFormatter::pattern() const { return impl_->pattern; }

std::string DateFormatter::format(WallTime t) const {
    std::lock_guard lock(impl_->mutex);
    auto* f = impl_->formatter();
    if (!f) return {};
    icu::UnicodeString out;
    f->format(toUDate(t), out);
    return utf8(out);
}

std::optional<WallTime> DateFormatter::parse(const std::string& text) const {
    std::lock_guard lock(impl_->mutex);
    auto* f = impl_->formatter();
    if (!f) return std::nullopt;
    const icu::UnicodeString s = u(text);
    // Fields the pattern leaves out come from 2000-01-01 00:00:00 in the formatter's zone,
    // as on the phone ("HH:mm" gives a time on that day, not in 1970).
    std::unique_ptr<icu::Calendar> cal(f->getCalendar()->clone());
    UErrorCode status = U_ZERO_ERROR;
    // Drops the cloned calendar's own time, including the milliseconds, which the set below does
    // not touch.
    cal->clear();
    cal->set(2000, UCAL_JANUARY, 1, 0, 0, 0);
    cal->getTime(status);
    icu::ParsePosition pos(0);
    f->parse(s, *cal, pos);
    // The whole text must be used: "12:30x" against "HH:mm" stops at 5 of 6 units and is refused.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != s.length()) return std::nullopt;
    // The clone is non-lenient too, so an impossible date such as 30 February fails here.
    const UDate d = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return fromUDate(d);
}

std::string DateFormatter::formatStyled(WallTime t, bool shortDate, bool shortTime, std::string locale,
                                        std::string zone) {
    std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateTimeInstance(
        shortDate ? icu::DateFormat::kShort : icu::DateFormat::kNone,
        shortTime ? icu::DateFormat::kShort : icu::DateFormat::kNone, icu::Locale(locale.c_str())));
    if (!f) return {};
    f->adoptTimeZone(makeZone(zone));
    icu::UnicodeString out;
    f->format(toUDate(t), out);
    return utf8(out);
}

DateParts dateParts(WallTime t, const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar cal(makeZone(zone), status);
    DateParts p;
    if (U_FAILURE(status)) return p;
    cal.setTime(toUDate(t), status);
    p.year = cal.get(UCAL_YEAR, status);
    // ICU counts BC years upwards from 1; here 1 BC is year 0 and 2 BC is -1, the numbering
    // fromDateParts expects.
    if (cal.get(UCAL_ERA, status) == icu::GregorianCalendar::BC) p.year = 1 - p.year;
    // ICU months start at 0.
    p.month = cal.get(UCAL_MONTH, status) + 1;
    p.day = cal.get(UCAL_DATE, status);
    p.hour = cal.get(UCAL_HOUR_OF_DAY, status);
    p.minute = cal.get(UCAL_MINUTE, status);
    p.second = cal.get(UCAL_SECOND, status);
    p.weekday = cal.get(UCAL_DAY_OF_WEEK, status);
    return p;
}

WallTime fromDateParts(const DateParts& p, const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar cal(makeZone(zone), status);
    cal.clear();
    // Out-of-range fields roll over (day 0 is the last day of the month before).
    cal.setLenient(true);
    // The extended year takes 0 and negatives without an era, so years from dateParts convert
    // back. The weekday in p is ignored.
    cal.set(UCAL_EXTENDED_YEAR, p.year);
    // Month 13 becomes index 12, which rolls over to January of the next year.
    cal.set(UCAL_MONTH, p.month - 1);
    cal.set(UCAL_DATE, p.day);
    cal.set(UCAL_HOUR_OF_DAY, p.hour);
    cal.set(UCAL_MINUTE, p.minute);
    cal.set(UCAL_SECOND, p.second);
    const UDate d = cal.getTime(status);
    if (U_FAILURE(status)) return WallTime{};
    return fromUDate(d);
}

}  // namespace fnd
