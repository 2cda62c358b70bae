#include "platform/net/Cookie.h"
