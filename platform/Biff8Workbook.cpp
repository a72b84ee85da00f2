#include "platform/Biff8Workbook.h"
