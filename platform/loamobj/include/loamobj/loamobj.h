// The whole framework in one include.
#pragma once
#include "platform.h"
#include "memory.h"
#include "unicodestring.h"
#include "errors.h"
#include "object.h"
#include "types.h"
#include "array.h"
#include "containers.h"
#include "archive.h"
#include "factory.h"
#include "setup.h"
#include "inifile.h"
