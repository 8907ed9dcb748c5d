/*
 * A process-wide stop flag: qpRequestStop sets it and qpStopRequested reads it, both with a
 * relaxed lock-free atomic access.
 */
#include "report/core/stop_request.h"

#include <atomic>

namespace {

std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

} // namespace

void qpRequestStop() noexcept { gStopRequested.store(true, std::memory_order_relaxed); }

bool qpStopRequested() noexcept { return gStopRequested.load(std::memory_order_relaxed); }
