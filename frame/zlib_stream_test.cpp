// zlib streams: round trip, the inflated-size cap, and damaged streams.
#include "frame/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>
#include <vector>

#include "frame/error.h"

namespace frame {
namespace {

std::string message_of(std::string_view stream, std::size_t cap) {
  try {
    zlib_inflate(stream, cap);
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

TEST(ZlibStream, RoundTripIsAnRfc1950Stream) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "linha " + std::to_string(i) + "\n";
  const std::string z = zlib_compress(text);
  ASSERT_GE(z.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x78);  // deflate, 32 KiB window
  EXPECT_EQ(((static_cast<unsigned char>(z[0]) << 8) | static_cast<unsigned char>(z[1])) % 31, 0);
  EXPECT_LT(z.size(), text.size() / 3);
  EXPECT_EQ(zlib_inflate(z, text.size()), text);  // exactly at the cap is allowed
  EXPECT_EQ(zlib_inflate(zlib_compress(""), 0), "");
}

// Whatever level a table's size picks, zlib itself inflates the stream; and
// each table starts from a clean state although the compressors are reused.
TEST(ZlibStream, ZlibInflatesEveryTableAndEachIsAFreshStream) {
  std::string varied;
  for (int i = 0; i < 100000; ++i) varied += "{\"ID\":" + std::to_string(i * 7919 % 100003) + "},";
  const std::string texts[] = {std::string(70000, 'a') + "fim", "abc", "", "abcabcabc", varied};
  std::vector<std::string> first;
  for (const std::string& text : texts) first.push_back(zlib_compress(text));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    const std::string& text = texts[i];
    uLongf size = static_cast<uLongf>(text.size());
    std::string back(text.size() + 1, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                         reinterpret_cast<const Bytef*>(first[i].data()),
                         static_cast<uLong>(first[i].size())),
              Z_OK)
        << text.size();
    back.resize(size);
    EXPECT_EQ(back, text);
    EXPECT_EQ(zlib_compress(text), first[i]) << text.size();
  }
  EXPECT_LT(first.back().size(), varied.size() / 4);
}

// A kept opening joined to endings of every size (none, short, past the
// large-table size) is one zlib stream that zlib itself inflates to the
// whole text, and our own capped inflation too.
TEST(ZlibStream, KeptOpeningJoinsAnyEnding) {
  std::string opening;
  for (int i = 0; i < 200; ++i)
    opening += R"({"class":"Column","Name":"COLUNA_)" + std::to_string(i) + "\"},";
  const CompressedOpening kept(opening);
  std::string ending;
  for (int i = 0; i < 120000; ++i) ending += "{\"ID\":" + std::to_string(i * 7919 % 100003) + "},";
  for (const std::string& rest : {std::string(), std::string("]}"), ending}) {
    const std::string text = opening + rest;
    std::string z;
    kept.complete(rest, z);
    EXPECT_EQ(((static_cast<unsigned char>(z[0]) << 8) | static_cast<unsigned char>(z[1])) % 31, 0);
    uLongf size = static_cast<uLongf>(text.size());
    std::string back(text.size() + 1, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                         reinterpret_cast<const Bytef*>(z.data()), static_cast<uLong>(z.size())),
              Z_OK)
        << rest.size();
    back.resize(size);
    EXPECT_EQ(back, text);
    EXPECT_EQ(zlib_inflate(z, text.size()), text);
  }
  std::string z;
  kept.complete("]}", z);
  z[z.size() - 1] ^= 1;  // the checksum covers the opening too
  EXPECT_THROW(zlib_inflate(z, 1 << 20), Error);
}

// Worker threads share the compressors: tables compressed at the same time,
// small and large, each come out as the stream a lone compression gives.
TEST(ZlibStream, TablesCompressedAtOnceAreEachTheirOwnStream) {
  std::vector<std::string> texts;
  for (int t = 0; t < 6; ++t) {
    std::string text;
    const int lines = t % 2 ? 90000 : 40;  // past and below the large-table size
    for (int i = 0; i < lines; ++i) text += "caixa " + std::to_string(i * (t + 3)) + ";";
    texts.push_back(text);
  }
  std::vector<std::string> alone;
  for (const std::string& text : texts) alone.push_back(zlib_compress(text));
  std::vector<int> mismatches(texts.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < texts.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round)
        if (zlib_compress(texts[t]) != alone[t]) ++mismatches[t];
    });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < texts.size(); ++t) {
    EXPECT_EQ(mismatches[t], 0) << t;
    EXPECT_EQ(zlib_inflate(alone[t], texts[t].size()), texts[t]);
  }
}

TEST(ZlibStream, ZipBombOverTheCapIsRefused) {
  const std::string z = zlib_compress(std::string(10 * 1024 * 1024, '\0'));
  EXPECT_LT(z.size(), 20000u);
  EXPECT_EQ(message_of(z, 1024 * 1024),
            "Invalid compressed table: inflated size exceeds the limit of 1048576 bytes");
  EXPECT_EQ(message_of(zlib_compress("abcd"), 3),
            "Invalid compressed table: inflated size exceeds the limit of 3 bytes");
}

TEST(ZlibStream, DamagedStreamsGiveClearErrors) {
  const std::string z = zlib_compress(std::string(3000, 'a') + "fim");
  EXPECT_EQ(message_of(z.substr(0, z.size() - 5), 1 << 20),
            "Invalid compressed table: truncated stream");
  EXPECT_EQ(message_of("", 1 << 20), "Invalid compressed table: truncated stream");
  EXPECT_EQ(message_of(z + "x", 1 << 20),
            "Invalid compressed table: data after the end of the compressed stream");
  EXPECT_NE(message_of("not zlib at all", 1 << 20).find("Invalid compressed table: "),
            std::string::npos);
  std::string flipped = z;
  flipped[z.size() - 1] ^= 0x55;  // checksum
  EXPECT_EQ(message_of(flipped, 1 << 20), "Invalid compressed table: incorrect data check");
}

}  // namespace
}  // namespace frame
