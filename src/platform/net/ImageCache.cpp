#include "platform/net/ImageCache.h"
