/*
 * Turns people into stable identifiers by hashing their names and birth date with the SHA-1 worked
 * out here. PersonUuids counts people who share a PersonKey and hands each count to PersonUuid,
 * which builds the text to hash, stamps the version bits on the digest and has UuidText print its
 * first 16 bytes. Nothing is kept between calls, so a change to the hashed text would give people
 * new identifiers. PlainUid stands apart and brings a UID from a card to the form that UuidText
 * writes.
 */
#include "exchange/person_uid.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "exchange/person.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// `bits` must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t RotateLeft(std::uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

// The namespace of Kinfolio's person identifiers (a random version 4 UUID).
constexpr std::array<std::uint8_t, 16> kPersonNamespace = {
    0x6b, 0x1f, 0x3e, 0x52, 0x9d, 0x04, 0x4c, 0x7a, 0x8e, 0x21, 0x5f, 0xc3, 0x90, 0xd8, 0x47, 0xab};

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
  std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string message(bytes);
  const std::uint64_t bit_length = static_cast<std::uint64_t>(bytes.size()) * 8;
  message += static_cast<char>(0x80);
  while (message.size() % 64 != 56) message += '\0';
  // The length goes in high byte first and fills the block: 3 bytes of input become 3 + 1 + 52
  // zeros + 8 = 64, while 56 bytes no longer fit in one block and take two.
  for (int i = 7; i >= 0; --i) message += static_cast<char>((bit_length >> (8 * i)) & 0xFF);

  for (std::size_t block = 0; block < message.size(); block += 64) {
    std::array<std::uint32_t, 80> w{};
    for (std::size_t i = 0; i < 16; ++i) {
      for (std::size_t j = 0; j < 4; ++j) {
        // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the bytes
        // already shifted in.
        w[i] = (w[i] << 8) | static_cast<unsigned char>(message[block + 4 * i + j]);
      }
    }
    for (std::size_t i = 16; i < 80; ++i) {
      w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (std::size_t i = 0; i < 80; ++i) {
      std::uint32_t f = 0;
      std::uint32_t k = 0;
      if (i < 20) {
        f = (b & c) | (~b & d), k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d, k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d, k = 0xCA62C1D6;
      }
      const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
      // The order matters: each variable hands on its old value before it is overwritten, and
      // `next` was worked out from all five old ones.
      e = d, d = c, c = RotateLeft(b, 30), b = a, a = next;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }

  std::array<std::uint8_t, 20> digest{};
  for (std::size_t i = 0; i < 20; ++i) {
    digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  }
  return digest;
}

std::string PersonUuid(const DataItem& item, int repeat) {
  // The name: the two names and the date as stored, each ended by a unit separator, and the
  // repeat number after a second person with the same three.
  std::string name(reinterpret_cast<const char*>(kPersonNamespace.data()), kPersonNamespace.size());
  name += item.Lastname.View();
  // The separator keeps "ab" + "c" and "a" + "bc" from hashing alike.
  name += '\x1f';
  name += item.Firstname.View();
  name += '\x1f';
  name += std::to_string(item.YearOfBirth) + "-" + std::to_string(item.MonthOfBirth) + "-" +
          std::to_string(item.DayOfBirth);
  // The first person adds nothing here, so their identifier stays the same when a namesake joins
  // later in the list.
  if (repeat > 0) name += "\x1f" + std::to_string(repeat);

  std::array<std::uint8_t, 20> digest = Sha1(name);
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);  // variant of RFC 9562
  std::array<std::uint8_t, 16> bytes{};
  std::copy_n(digest.begin(), bytes.size(), bytes.begin());
  return UuidText(bytes);
}

std::string PlainUid(std::string_view uid) {
  constexpr std::string_view kUrn = "urn:uuid:";
  // A bare "urn:uuid:" with nothing after it is kept, so it does not turn into an empty UID.
  if (uid.size() > kUrn.size() && SameWord(uid.substr(0, kUrn.size()), kUrn)) {
    uid.remove_prefix(kUrn.size());
  }
  return LowerAscii(uid);
}

std::string UuidText(const std::array<std::uint8_t, 16>& bytes) {
  std::string uuid;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
    AppendHexByte(uuid, bytes[i]);
  }
  return uuid;
}

std::vector<std::string> PersonUuids(const std::vector<DataItem>& items) {
  std::vector<std::string> uuids;
  uuids.reserve(items.size());
  std::unordered_map<std::string, int> seen;
  // A new key starts at 0 and counts up after use. PersonKey folds case and accents, so "LEE" and
  // "Lée" with the same first name and date share one count. The order of `items` decides who is 0
  // and who is 1.
  for (const DataItem& item : items) uuids.push_back(PersonUuid(item, seen[PersonKey(item)]++));
  return uuids;
}

}  // namespace kinfolio::exchange
