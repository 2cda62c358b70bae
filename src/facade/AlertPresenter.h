#pragma once
// What the facade asks of whoever shows things to the student. The facade knows no views:
// the app installs the one implementation at start (AppAlerts::install), and until then
// the facade's alerts only reach the console.
#include <functional>
#include <string>

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    // The one-button alert "确定".
    virtual void showMessage(const std::string& title, const std::string& message) = 0;
    // The alert that the network cannot be reached.
    virtual void showOffline() = 0;
    // The question whether to reconnect the chat session; reconnect runs when the student
    // says yes.
    virtual void askToReconnect(std::function<void()> reconnect) = 0;
};
