#include "platform/net/ImageCodec.h"
