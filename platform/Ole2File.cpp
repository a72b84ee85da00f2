#include "platform/Ole2File.h"
