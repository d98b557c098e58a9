// Shared test fixtures, in one include:
// - testimages.h: images from ASCII art ("#." bitonal) and byte arrays, writable or lazy (strip-serving fetchers
//   that count their calls, or a fetcher of the module's), plain pixel arrays read in either row order, a
//   pixel-by-pixel comparison with a readable diff, the expander between bitonal lines and pixels, regions from
//   ASCII art;
// - testreports.h: matchers for internal errors by (file, line) and checks by (name, first parameter);
// - testconverters.h: the converter-chain inspector;
// - testarchives.h: objects stored to bytes and loaded back;
// - testmodule.h: the module beside the test program, loaded once per process and kept loaded;
// - stripinvariance.h: ExpectStripInvariant, the same rows at every source strip height and reading order;
// - regioncases.h: no region, a rectangle and a random shape in one list, and regions as pixel masks.
// The fixture of a transformer's module tests is included where it is used (transformertest.h), and so are the
// scan-like pages of the tests, the benchmark and the sample page (scanpages.h).
// References written from the rules (naive per-pixel loops, flood fills, bit arrays) live in tests/oracles/, one
// file per subject named <subject>_reference.h, in namespace <Subject>Reference.
// Fakes for what real objects cannot give are included one by one (fixedlineregion.h, stubimage.h).
#pragma once
#include "regioncases.h"
#include "stripinvariance.h"
#include "testarchives.h"
#include "testconverters.h"
#include "testimages.h"
#include "testmodule.h"
#include "testreports.h"
