// A platform source that stays in its layer.
#include <QString>

#include "platform/base/Decimal.h"
#include "platform/base/Failure.h"
