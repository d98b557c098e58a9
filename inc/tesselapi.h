// Visibility of the module's interfaces, shared with hosts so that casts work across libraries.
#pragma once
#include <loamobj/loamobj.h>
#include <gesso/gesso.h>

#define TESSEL_API __attribute__((visibility("default")))
