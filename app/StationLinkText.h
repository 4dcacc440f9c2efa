// Text type of the station link: the platform's String where it is available.
#pragma once

#if __has_include("system/String.h")
#include "system/String.h"
#else
#include <QString>
using String = QString;
#endif
