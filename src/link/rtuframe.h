// The frame helpers live in device/; the link's files, the simulated device and tests include them from
// here too.
#pragma once

#include "device/rtuframe.h"
