// The framework's containers in one include.
#pragma once
#include "array.h"
#include "fastarray.h"
#include "pointerarray.h"
#include "map.h"
#include "hashtable.h"
#include "tree.h"
#include "sort.h"
