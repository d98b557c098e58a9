// Input of the rand check's own test: a call it must find.
#include <cstdlib>
int Draw() { return std::rand() % 6; }
