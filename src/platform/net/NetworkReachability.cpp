#include "platform/net/NetworkReachability.h"
