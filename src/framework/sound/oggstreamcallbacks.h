#pragma once

// The callbacks through which vorbisfile reads a FileStream (the data source
// pointer). The decoder is C: no exception of the stream may cross it, so
// each callback catches them and reports failure the decoder's way.

#include <cstddef>
#include <cstdint>

namespace oggstream {

// Whole items read; 0 with errno set when the stream fails.
size_t read(void* buffer, size_t size, size_t count, void* source);
// 0 on success; -1 for an unknown origin, a target outside the stream's
// 32-bit positions or a failed seek.
int seek(void* source, int64_t offset, int whence);
int close(void* source);
// The position, or -1 when the stream fails.
long tell(void* source);

}
