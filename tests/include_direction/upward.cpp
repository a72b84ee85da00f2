// A platform source that reaches up into the program: the build must refuse it.
#include "platform/Failure.h"
#include "startup/Globals.h"
