// The check lives with the frame helpers in device/; the link's files and tests include it from here too.
#pragma once

#include "device/crc.h"
