#pragma once

namespace halyard {

// A browse of a large data model is a run of replies of many megabytes, each
// parsed into a document and freed before the next arrives. By default the C
// library hands such memory back to the system after each reply and takes it
// again, page fault by page fault, for the next one. Called once at program
// start, before any thread exists, this keeps up to a few large replies'
// worth of freed memory in the process for reuse instead.
void KeepHeapForLargeReplies();

}  // namespace halyard
