#pragma once
// The names of the notifications the system posts on fnd::NotificationCenter, one spelling
// for the poster and every observer (the app shell, the facade, messaging and the screens).
namespace notification {

// The chat connection (messaging's session).
inline constexpr const char* kXMPPConnecting = "kXMPPConnecttingNotification";
inline constexpr const char* kXMPPConnected = "kXMPPConnectedNotification";
inline constexpr const char* kXMPPDisconnecting = "kXMPPDisConnectingNotification";
inline constexpr const char* kXMPPStateChange = "XMPPStateChange";
inline constexpr const char* kXMPPMessageReceiving = "kXMPPMessageReceivingNotification";
inline constexpr const char* kXMPPMessageReceived = "kXMPPMessageReceivedNotification";
inline constexpr const char* kXMPPIsOnline = "XMPPIsOnline";

// What arrived over the chat connection and is in the store by the time it is posted.
inline constexpr const char* kReceiveSchoolNotify = "ReceiveSchoolNotify";
inline constexpr const char* kReceiveHeadlineMsg = "ReceiveHeadlineMsg";
inline constexpr const char* kReceiveGroupMsg = "ReceiveGroupMsg";
inline constexpr const char* kReceiveGroupNormal = "ReceiveGroupNormal";
inline constexpr const char* kReceiveGroupMsgCount = "ReceiveGroupMsgCount";
inline constexpr const char* kRecentChanged = "RecentChanged";
inline constexpr const char* kGetGroupListOver = "GetGroupListOver";
inline constexpr const char* kGetGroupMemberOver = "GetGroupMemberOver";
inline constexpr const char* kExpansion7Message = "expansion7Message";
inline constexpr const char* kCheckMessageSendState = "checkMessageSendState";

// Between the app shell and the screens.
inline constexpr const char* kEvaluationJump = "EvaluationJump";  // a notification asks for the evaluation
inline constexpr const char* kEvaluationPush = "EvaluationPush";  // the shell hands it to the college tab
inline constexpr const char* kChangeTabIndex = "changeTabIndex";
inline constexpr const char* kJiaoXueZhou = "JiaoXueZhou";  // the teaching week was chosen again
inline constexpr const char* kHeadImageChanged = "headImageChanged";
inline constexpr const char* kRefreshList = "refreshList";  // an evaluation was submitted

}  // namespace notification
