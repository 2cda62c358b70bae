#pragma once
// The console lines: one logger, capturable by tests, with masking hooks so that
// secrets never reach the output.
#include <concepts>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnd {

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;
    using Masker = std::function<std::string(std::string line)>;

    // Writes one console line (stderr by default) after every masker has run on it. When
    // standard error is a file, that file is bounded: past the setting "log.maxBytes" it
    // starts over and the earlier lines stay in "<file>.1".
    static void line(const std::string& text);
    static void line(std::string&& text);
    // A line made only when it is written: for a line whose making costs more than a copy
    // (values shown, rows joined), written where a Quiet may hold.
    //   fnd::Log::line([&] { return "rows: " + fnd::shownInLog(rows); });
    template <std::invocable F>
    static void line(F&& make) {
        if (writes()) line(std::string(std::forward<F>(make)()));
    }
    // Whether a line written now on this thread is written at all (no Quiet holds).
    static bool writes();
    // Standard error was pointed elsewhere (tests): its file is looked at again.
    static void consoleChangedForTesting();
    // printf-free helper: fnd::Log::line(fnd::concat("a", x, "b")) is the usual form.

    // Replaces the output; returns the previous sink. nullptr restores stderr.
    static Sink setSink(Sink sink);
    // Maskers apply in registration order; returns an id for removeMasker.
    static int addMasker(Masker masker);
    static void removeMasker(int id);

    // While one lives, the lines written on this thread are dropped: work repeated for
    // thousands of items says what it did once, not once per item.
    class Quiet {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };
};

// Joins its arguments as text, the way an ostream prints them.
template <typename... Args>
std::string concat(const Args&... args) {
    std::ostringstream os;
    (os << ... << args);
    return os.str();
}

// Captures console lines for the life of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    std::string joined() const;  // lines separated by '\n'
    bool contains(std::string_view needle) const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
    Log::Sink previous_;
};

}  // namespace fnd
