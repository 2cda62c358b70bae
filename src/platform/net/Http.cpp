#include "platform/net/Http.h"
