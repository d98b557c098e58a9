// The per-thread stack of bitonal scratch lines.
#include "bitonallinescratch.h"
#include <vector>

namespace Image {

namespace {

// Moving a level's vector when the stack grows keeps its storage, so lines held above stay put.
struct CScratchStack {
    std::vector<std::vector<int16_t>> levels;
    size_t depth = 0;
};

thread_local CScratchStack stack;

} // namespace

CBitonalLineScratch::CBitonalLineScratch(size_t values)
{
    if (stack.depth == stack.levels.size()) {
        stack.levels.emplace_back();
    }
    std::vector<int16_t>& line = stack.levels[stack.depth];
    if (line.size() < values) {
        line.resize(values);
    }
    data = line.data();
    ++stack.depth; // only once nothing can throw: the destructor then runs
}

CBitonalLineScratch::~CBitonalLineScratch() { --stack.depth; }

} // namespace Image
