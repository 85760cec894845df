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

std::string zlib_compress(std::string_view bytes) {
  if (bytes.size() > UINT_MAX / 2) throw Error("Table too large to compress", ErrorKind::Internal);
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(bytes.data()),
                           static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK)
    throw Error("zlib compression failed (" + std::to_string(rc) + ")", ErrorKind::Internal);
  out.resize(size);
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
