#pragma once

namespace halyard {

// Registers the pictures and the help page. They live in a static library, whose
// resource initializer the linker drops unless something calls it.
void EnsureResources();

}  // namespace halyard
