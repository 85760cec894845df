// zlib compression and capped inflation.
#include "frame/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "frame/error.h"

namespace frame {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw Error("Invalid compressed table: " + what, ErrorKind::BadArgument);
}

}  // namespace

// One deflate state per thread, reset for each table. A fresh state takes
// some 270 KB that the allocator hands back to the system when it is freed;
// taking it again page by page cost more than compressing a small table.
class Deflater {
 public:
  Deflater() {
    if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK)
      throw Error("zlib initialisation failed", ErrorKind::Internal);
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  z_stream& stream() { return z_; }

 private:
  z_stream z_{};
};

std::string zlib_compress(std::string_view bytes) {
  if (bytes.size() > UINT_MAX / 2) throw Error("Table too large to compress", ErrorKind::Internal);
  thread_local Deflater deflater;
  z_stream& z = deflater.stream();
  if (deflateReset(&z) != Z_OK) throw Error("zlib reset failed", ErrorKind::Internal);
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  if (rc != Z_STREAM_END)
    throw Error("zlib compression failed (" + std::to_string(rc) + ")", ErrorKind::Internal);
  out.resize(z.total_out);
  return out;
}

std::string zlib_inflate(std::string_view stream, std::size_t max_output) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw Error("zlib initialisation failed", ErrorKind::Internal);
  struct Guard {
    z_stream* z;
    ~Guard() { inflateEnd(z); }
  } guard{&z};

  // One byte of room past the cap tells a stream of exactly max_output bytes
  // from a longer one.
  const std::size_t room = max_output < SIZE_MAX ? max_output + 1 : max_output;
  std::string out;
  // Start from a guess at the ratio of JSON text and grow; the cap bounds
  // every allocation.
  out.resize(std::min<std::size_t>(std::max<std::size_t>(stream.size() * 4, 4096), room));
  std::size_t produced = 0;
  std::size_t consumed = 0;
  int rc = Z_OK;
  while (true) {
    if (produced > max_output)
      fail("inflated size exceeds the limit of " + std::to_string(max_output) + " bytes");
    if (produced == out.size()) out.resize(std::min(room, out.size() * 2));
    const std::size_t in_chunk = std::min<std::size_t>(stream.size() - consumed, UINT_MAX);
    const std::size_t out_chunk = std::min<std::size_t>(out.size() - produced, UINT_MAX);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data() + consumed));
    z.avail_in = static_cast<uInt>(in_chunk);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    z.avail_out = static_cast<uInt>(out_chunk);
    rc = inflate(&z, Z_NO_FLUSH);
    consumed += in_chunk - z.avail_in;
    produced += out_chunk - z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_NEED_DICT) fail("preset dictionary not supported");
    if (rc == Z_DATA_ERROR) fail(z.msg ? z.msg : "corrupt data");
    if (rc == Z_MEM_ERROR) throw Error("zlib out of memory", ErrorKind::Internal);
    // Z_BUF_ERROR or Z_OK with all input used and room left: the stream ended early.
    if (consumed == stream.size() && produced < out.size()) fail("truncated stream");
  }
  if (produced > max_output)
    fail("inflated size exceeds the limit of " + std::to_string(max_output) + " bytes");
  if (consumed != stream.size()) fail("data after the end of the compressed stream");
  out.resize(produced);
  return out;
}

}  // namespace frame
