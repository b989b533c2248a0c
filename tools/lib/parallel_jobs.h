#pragma once
// Independent pieces of work run on a few threads, each reported once done.
#include <cstddef>
#include <functional>

namespace diascope {

// Runs work(0) .. work(count - 1) on up to `threads` threads. `done` gets
// each index as soon as its work has finished, on the calling thread, so a
// caller may print from it. After a failure no further work starts; once the
// threads have stopped the failure of the lowest index is thrown.
void RunInParallel(size_t count, int threads, const std::function<void(size_t)>& work,
                   const std::function<void(size_t)>& done);

}  // namespace diascope
