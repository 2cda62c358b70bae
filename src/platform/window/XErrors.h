#pragma once
// The X errors of the window's own requests that may fail (a window gone meanwhile, memory
// the server will not share), held back and told, apart from the errors of other requests.
#include <functional>

struct _XDisplay;  // Xlib's Display, whose header defines macros (None, Bool...) every includer would get

namespace window {

// Runs the requests with the X errors they cause held back, and waits for the display's
// answers so that none comes later. Gives the error code of the first of them that failed
// (0 when none did). An error of a request made before goes to the handler in place, as it
// would have without them. Main thread only.
int xErrorOf(_XDisplay* display, const std::function<void()>& requests);

}  // namespace window
