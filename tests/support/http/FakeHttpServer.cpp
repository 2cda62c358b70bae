#include "support/http/FakeHttpServer.h"
