/*
 * Plays the map service under the control of its caller. Each send call appends its request to the
 * list of its kind, whether it is let out or refused, and returns the current setting; a later
 * answer call picks a request from that list and runs its stored reply. Locating works from a list
 * of weak clients, and every report or failure reaches them through the base class's queued
 * delivery.
 */
#include "platform/map/ScriptedProvider.h"

#include <algorithm>
#include <stdexcept>

namespace mapkit {

namespace {

template <class Request, class Result>
void answer(std::vector<Request>& requests, std::optional<std::size_t> index, const Result& result, int code,
            const char* kind) {
    // The index counts refused requests too: with three recorded, 2 is the last one and 3 throws.
    // Without an index the last request is taken, and if that one was refused the check below
    // throws.
    if (requests.empty() || (index && *index >= requests.size()))
        throw std::logic_error(std::string("no such ") + kind + " request to answer");
    const auto& request = requests[index.value_or(requests.size() - 1)];
    if (!request.sent) throw std::logic_error(std::string("the ") + kind + " request did not go out");
    request.reply(result, code);
}

template <class Request, class Option, class Reply>
bool record(std::vector<Request>& requests, bool sends, const Option& option, Reply reply) {
    requests.push_back(Request{option, sends, std::move(reply)});
    return sends;
}

}  // namespace

void ScriptedProvider::answerNearby(const PoiResult& result, int code, std::optional<std::size_t> index) {
    answer(nearby_, index, result, code, "nearby");
}
void ScriptedProvider::answerTransit(const RouteResult& result, int code, std::optional<std::size_t> index) {
    answer(transit_, index, result, code, "transit");
}
void ScriptedProvider::answerWalking(const RouteResult& result, int code, std::optional<std::size_t> index) {
    answer(walking_, index, result, code, "walking");
}

// Clients that have gone stay in the list until the next start or stop, so they are left out of
// the count here.
std::size_t ScriptedProvider::locatingClients() const {
    return static_cast<std::size_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c.expired(); }));
}

void ScriptedProvider::report(const UserLocation& location) {
    for (const auto& c : clients_) Provider::deliverFix(c, location);
}

void ScriptedProvider::deliverFix(Coordinate at) {
    UserLocation location;
    location.location = at;
    report(location);
}

void ScriptedProvider::deliverReportWithoutPosition() { report(UserLocation{}); }

void ScriptedProvider::failLocating(int code, std::string description) {
    for (const auto& c : clients_) Provider::deliverFailure(c, ui::Error{kLocationErrorDomain, code, description});
}

void ScriptedProvider::startLocating(LocatingClient& client) {
    ++starts_;
    // Taking the client out first keeps it in the list once, so a second start does not double its
    // reports.
    stopLocating(client);
    clients_.emplace_back(&client);
}

void ScriptedProvider::stopLocating(LocatingClient& client) {
    std::erase_if(clients_, [&](const auto& c) { return c.address() == &client || c.expired(); });
}

bool ScriptedProvider::sendNearbySearch(const NearbySearchOption& option, PoiReply reply) {
    return record(nearby_, sends_, option, std::move(reply));
}
bool ScriptedProvider::sendTransitSearch(const TransitRouteSearchOption& option, RouteReply reply) {
    return record(transit_, sends_, option, std::move(reply));
}
bool ScriptedProvider::sendWalkingSearch(const WalkingRouteSearchOption& option, RouteReply reply) {
    return record(walking_, sends_, option, std::move(reply));
}

}  // namespace mapkit
