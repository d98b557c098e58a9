// The image core's shared interfaces in one include.
#pragma once
#include "types.h"
#include "image.h"
#include "region.h"
#include "converters.h"
#include "transformer.h"
#include "services.h"
