// A bottom platform source that reaches up into the program and sideways into the
// connection: the build must refuse both.
#include "platform/base/Failure.h"
#include "core/Globals.h"
#include "platform/sql/AdoConnection.h"
