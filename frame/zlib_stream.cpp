// zlib compression and capped inflation.
#include "frame/zlib_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

#include "frame/error.h"

namespace frame {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw Error("Invalid compressed table: " + what, ErrorKind::BadArgument);
}

}  // namespace

// Tables are compressed with libdeflate, whose zlib streams any zlib
// inflates. Measured here on a one-row badge read (6.7 KB of document) it
// takes a third of zlib's time at level 1 for a smaller output than zlib's
// default level; on a 6 MB table level 6 runs 1.8x zlib's speed for a smaller
// output, where level 1 would send a quarter more bytes over the plant's
// wireless network. In between, a weighing station's answer of the day's 300
// pre-labels (200 KB of document) takes 190 us at level 1 for 8.6 KB, against
// 460 us at level 6 for 6.7 KB: the station waits on the server, not on the
// network. So: level 1 below kSmallTable, level 6 above.
constexpr std::size_t kSmallTable = 1024 * 1024;
constexpr int kSmallTableLevel = 1;
constexpr int kLargeTableLevel = 6;

// Compressors are reused: allocating one takes longer than compressing a
// small table. They are kept in a pool per level rather than per thread, and
// the one given back last is handed out first: the calls of a plant's
// terminals are spread over all worker threads, and a compressor per thread
// meant that each call found its compressor's tables (some 130 KB that every
// compression starts by filling) gone from the processor's cache. The pool
// holds at most as many compressors as compressions ever ran at once.
class CompressorPool {
 public:
  explicit CompressorPool(int level) : level_(level) {}
  ~CompressorPool() {
    for (libdeflate_compressor* c : idle_) libdeflate_free_compressor(c);
  }
  CompressorPool(const CompressorPool&) = delete;
  CompressorPool& operator=(const CompressorPool&) = delete;

  libdeflate_compressor* take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        libdeflate_compressor* c = idle_.back();
        idle_.pop_back();
        return c;
      }
    }
    libdeflate_compressor* c = libdeflate_alloc_compressor(level_);
    if (!c) throw Error("Compressor initialisation failed", ErrorKind::Internal);
    return c;
  }

  void give_back(libdeflate_compressor* c) noexcept {
    try {
      std::lock_guard lock(mutex_);
      idle_.push_back(c);
    } catch (...) {
      libdeflate_free_compressor(c);  // no room to keep it
    }
  }

 private:
  const int level_;
  std::mutex mutex_;
  std::vector<libdeflate_compressor*> idle_;
};

// A compressor of the level for that many bytes, given back to its pool
// when the lease ends.
class CompressorLease {
 public:
  explicit CompressorLease(std::size_t bytes) : pool_(pool_for(bytes)), c_(pool_.take()) {}
  ~CompressorLease() { pool_.give_back(c_); }
  CompressorLease(const CompressorLease&) = delete;
  CompressorLease& operator=(const CompressorLease&) = delete;
  libdeflate_compressor* get() const { return c_; }

 private:
  static CompressorPool& pool_for(std::size_t bytes) {
    static CompressorPool small(kSmallTableLevel);
    static CompressorPool large(kLargeTableLevel);
    return bytes < kSmallTable ? small : large;
  }
  CompressorPool& pool_;
  libdeflate_compressor* c_;
};

void zlib_compress(std::string_view bytes, std::string& out) {
  CompressorLease c(bytes.size());
  out.resize(libdeflate_zlib_compress_bound(c.get(), bytes.size()));
  const std::size_t n =
      libdeflate_zlib_compress(c.get(), bytes.data(), bytes.size(), out.data(), out.size());
  if (n == 0) throw Error("Table compression failed", ErrorKind::Internal);
  out.resize(n);
}

// The opening is compressed once, so with zlib's best level; a sync flush
// ends it on a byte boundary without ending the stream.
CompressedOpening::CompressedOpening(std::string_view opening) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Error("Compressor initialisation failed", ErrorKind::Internal);
  struct Guard {
    z_stream* z;
    ~Guard() { deflateEnd(z); }
  } guard{&z};
  if (opening.size() > UINT_MAX) throw Error("Table compression failed", ErrorKind::Internal);
  deflated_.resize(deflateBound(&z, static_cast<uLong>(opening.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(opening.data()));
  z.avail_in = static_cast<uInt>(opening.size());
  z.next_out = reinterpret_cast<Bytef*>(deflated_.data());
  z.avail_out = static_cast<uInt>(deflated_.size());
  if (deflate(&z, Z_SYNC_FLUSH) != Z_OK || z.avail_in != 0 || z.avail_out == 0)
    throw Error("Table compression failed", ErrorKind::Internal);
  deflated_.resize(deflated_.size() - z.avail_out);
  deflated_.shrink_to_fit();
  adler_ = libdeflate_adler32(1, opening.data(), opening.size());
}

// zlib header, the opening's blocks, the ending compressed as deflate blocks
// of its own (the last one final), and the Adler-32 of all the bytes.
void CompressedOpening::complete(std::string_view ending, std::string& out) const {
  CompressorLease c(ending.size());
  const std::size_t start = 2 + deflated_.size();
  out.resize(start + libdeflate_deflate_compress_bound(c.get(), ending.size()) + 4);
  out[0] = 0x78;  // deflate with a 32 KiB window, as a level-1 zlib stream names it
  out[1] = 0x01;
  std::copy(deflated_.begin(), deflated_.end(), out.begin() + 2);
  const std::size_t n = libdeflate_deflate_compress(c.get(), ending.data(), ending.size(),
                                                    out.data() + start, out.size() - start);
  if (n == 0) throw Error("Table compression failed", ErrorKind::Internal);
  const std::uint32_t adler = libdeflate_adler32(adler_, ending.data(), ending.size());
  char* tail = out.data() + start + n;
  for (int shift = 24; shift >= 0; shift -= 8) *tail++ = static_cast<char>(adler >> shift);
  out.resize(start + n + 4);
}

std::string zlib_compress(std::string_view bytes) {
  std::string out;
  zlib_compress(bytes, out);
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
