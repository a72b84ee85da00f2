// A platform source that stays in its layer.
#include <QString>

#include "platform/Decimal.h"
#include "platform/Failure.h"
