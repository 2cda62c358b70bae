#pragma once
// What the facade asks of whoever shows things to the student. The facade knows no views:
// the app installs the one implementation at start (AppAlerts::install), and until then
// the facade asks nothing.
#include <functional>

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    // The question whether to reconnect the chat session; reconnect runs when the student
    // says yes.
    virtual void askToReconnect(std::function<void()> reconnect) = 0;
    // The chat came back by itself: the reconnect questions still up go away unanswered.
    virtual void withdrawReconnectQuestions() = 0;
};
