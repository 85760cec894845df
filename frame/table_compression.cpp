// Compressed column lists kept per table shape.
#include "frame/table_compression.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "frame/table_codec.h"
#include "frame/zlib_stream.h"

namespace frame {

namespace {

// Column lists longer than this (a table of hundreds of columns) are
// compressed with their rows, as any one-off document: they are rare and
// would take most of the cache.
constexpr std::size_t kLongestKeptHead = 32 * 1024;
// Table shapes kept; past this the one kept longest goes. A plant's server
// answers a few hundred shapes.
constexpr std::size_t kKeptShapes = 512;

struct Shape {
  std::string name;
  std::string source_name;
  std::vector<Field> fields;

  bool same_as(const Table& t) const {
    return name == t.name && source_name == t.source_name && fields == t.fields;
  }
};

struct KeptHead {
  Shape shape;
  CompressedOpening opening;
};

std::uint64_t shape_hash(const Table& t) {
  const std::hash<std::string_view> text;
  std::uint64_t h = text(t.name) * 31 + text(t.source_name);
  for (const Field& f : t.fields) {
    h = h * 1'000'003 + text(f.name);
    h = h * 31 + static_cast<std::uint64_t>(f.type);
    h = h * 31 + static_cast<std::uint64_t>(f.size);
    h = h * 31 + static_cast<std::uint64_t>(f.scale);
    h = h * 31 + (f.allow_null | f.base << 1 | f.in_update << 2 | f.in_where << 3 | f.in_key << 4);
    if (!f.origin.empty()) h = h * 31 + text(f.origin);
  }
  return h;
}

class HeadCache {
 public:
  std::shared_ptr<const KeptHead> find(std::uint64_t hash, const Table& t) {
    std::lock_guard lock(mutex_);
    auto it = heads_.find(hash);
    if (it == heads_.end() || !it->second->shape.same_as(t)) return nullptr;
    return it->second;
  }

  void keep(std::uint64_t hash, std::shared_ptr<const KeptHead> head) {
    std::lock_guard lock(mutex_);
    auto [it, added] = heads_.insert_or_assign(hash, std::move(head));
    if (!added) return;  // a shape of the same hash is replaced in its place
    order_.push_back(hash);
    if (order_.size() > kKeptShapes) {
      heads_.erase(order_.front());
      order_.pop_front();
    }
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const KeptHead>> heads_;
  std::deque<std::uint64_t> order_;  // hashes in the order they were kept
};

HeadCache& head_cache() {
  static HeadCache cache;
  return cache;
}

void compress_whole(const Table& table, std::string& document, std::string& compressed) {
  table_document_text(table, document);
  zlib_compress(document, compressed);
}

}  // namespace

void compress_table(const Table& table, std::string& document, std::string& compressed) {
  const std::uint64_t hash = shape_hash(table);
  std::shared_ptr<const KeptHead> head = head_cache().find(hash, table);
  if (!head) {
    if (!table_document_head(table, document)) return compress_whole(table, document, compressed);
    if (document.size() > kLongestKeptHead) {  // compressed with its rows, as one stream
      if (!table_document_rows(table, document)) return compress_whole(table, document, compressed);
      return zlib_compress(document, compressed);
    }
    head = std::make_shared<const KeptHead>(
        KeptHead{Shape{table.name, table.source_name, table.fields}, CompressedOpening(document)});
    head_cache().keep(hash, head);
  }
  document.clear();
  if (!table_document_rows(table, document)) return compress_whole(table, document, compressed);
  head->opening.complete(document, compressed);
}

}  // namespace frame
