// Text type of the station link: the platform's String.
#pragma once

#include "system/String.h"
