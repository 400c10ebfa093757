#include "session/HeapTuning.h"

#include <malloc.h>

namespace halyard {

namespace {

// Bodies up to the largest accepted one (32 MiB) come from the heap rather
// than a mapping of their own, and up to 128 MiB of free heap is kept.
constexpr int kMapFromBytes = 32 * 1024 * 1024;
constexpr int kKeepFreeBytes = 128 * 1024 * 1024;

}  // namespace

void KeepHeapForLargeReplies() {
    mallopt(M_MMAP_THRESHOLD, kMapFromBytes);
    mallopt(M_TRIM_THRESHOLD, kKeepFreeBytes);
}

}  // namespace halyard
