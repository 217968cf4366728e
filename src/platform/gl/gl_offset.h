#pragma once
// GL takes byte offsets into the bound vertex or index buffer as pointers (a leftover of client-side
// arrays). The one integer-to-pointer cast of the GL code lives here.
#include <cstddef>

namespace mw {

inline const void* GlOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's buffer offset
}

}  // namespace mw
