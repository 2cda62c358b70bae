#pragma once
// The school's side of the chat server: the component of group.<domain>, which also gets
// the students' to-less requests. It answers the group list (the public account, the
// student's class and course groups), sends the sample student the queued messages once
// after the chat login
// (a teacher's and a classmate's one-to-one messages, the class group's day: more than
// one history page), keeps each room's history and answers history requests from it,
// numbers a message sent to a room and echoes it to its sender, answers room joins and
// member lists. The sample data is here, consistent with the timetable's courses (their
// groups and teachers).
#include <memory>
#include <string>
#include <vector>

namespace chatserver {
class ProsodyServer;
}

namespace localschool {

class SchoolChat {
public:
    explicit SchoolChat(const chatserver::ProsodyServer& server);
    ~SchoolChat();
    SchoolChat(const SchoolChat&) = delete;
    SchoolChat& operator=(const SchoolChat&) = delete;

    // Waits until the server has accepted the component.
    bool waitConnected(double seconds);

    // The user ids of everyone the sample names (the student, classmates, teachers, the
    // school office): each has a chat account, as at a school.
    static std::vector<std::string> userIds();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace localschool
