// zlib (RFC 1950) compression of encoded tables, with a cap on the inflated
// size so that a small hostile body cannot expand without bound in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frame {

// Compresses to one zlib stream, which terminals inflate with zlib (the
// level is ours to choose: see zlib_stream.cpp).
std::string zlib_compress(std::string_view bytes);
// The same into `out` (replacing its content, keeping its capacity).
void zlib_compress(std::string_view bytes, std::string& out);

// Inflates one complete zlib stream. Throws frame::Error when the stream is
// corrupt or truncated, when bytes follow its end, or when the inflated data
// would exceed max_output bytes.
std::string zlib_inflate(std::string_view stream, std::size_t max_output);

}  // namespace frame
