// zlib (RFC 1950) compression of encoded tables, with a cap on the inflated
// size so that a small hostile body cannot expand without bound in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

// Compresses to one zlib stream, which terminals inflate with zlib (the
// level is ours to choose: see zlib_stream.cpp).
std::string zlib_compress(std::string_view bytes);
// The same into `out` (replacing its content, keeping its capacity).
void zlib_compress(std::string_view bytes, std::string& out);

// The compressed opening of streams that all start with the same bytes (a
// table's column list, the same on every read of it): compressed once, then
// joined to a freshly compressed ending for each stream. The ending cannot
// refer back into the opening, which costs a little size on short endings.
class CompressedOpening {
 public:
  explicit CompressedOpening(std::string_view opening);
  // One zlib stream of the opening followed by `ending`, into `out`.
  void complete(std::string_view ending, std::string& out) const;

 private:
  std::string deflated_;  // deflate blocks, none final, ending on a byte boundary
  std::uint32_t adler_ = 1;
};

// Inflates one complete zlib stream. Throws frame::Error when the stream is
// corrupt or truncated, when bytes follow its end, or when the inflated data
// would exceed max_output bytes.
std::string zlib_inflate(std::string_view stream, std::size_t max_output);

}  // namespace frame
