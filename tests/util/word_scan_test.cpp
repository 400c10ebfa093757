#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "util/DelimitedText.h"
#include "util/WordScan.h"

namespace halyard {
namespace {

using namespace word_scan;

std::uint64_t Word(const std::array<unsigned char, 8>& bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

// Each word test must say exactly what a look at each byte says: words of
// one filler byte with one other byte anywhere (every pair of values), and
// random words, where a borrow from one byte could reach the next.
void ExpectSameAsEachByte(const std::array<unsigned char, 8>& bytes) {
    const std::uint64_t word = Word(bytes);
    const auto any = [&](auto&& test) {
        for (const unsigned char c : bytes) {
            if (test(c)) return true;
        }
        return false;
    };
    for (const unsigned char byte : {0x00, 0x0a, 0x22, 0x2c, 0x5c, 0x7f, 0x80, 0xff}) {
        ASSERT_EQ(AnyIs(word, static_cast<char>(byte)) != 0,
                  any([byte](unsigned char c) { return c == byte; }))
            << std::hex << word << " holding " << int{byte};
    }
    for (const unsigned bound : {1u, 0x20u, 0x80u}) {
        ASSERT_EQ(AnyBelow(word, bound) != 0, any([bound](unsigned char c) { return c < bound; }))
            << std::hex << word << " below " << bound;
    }
    ASSERT_EQ(AnyHigh(word) != 0, any([](unsigned char c) { return c >= 0x80; }))
        << std::hex << word;
    ASSERT_EQ(AnyZero(word) != 0, any([](unsigned char c) { return c == 0; })) << std::hex << word;
}

TEST(WordScan, AgreesWithALookAtEachByte) {
    for (int filler = 0; filler < 256; ++filler) {
        for (int other = 0; other < 256; ++other) {
            for (std::size_t at = 0; at < 8; ++at) {
                std::array<unsigned char, 8> bytes;
                bytes.fill(static_cast<unsigned char>(filler));
                bytes[at] = static_cast<unsigned char>(other);
                ExpectSameAsEachByte(bytes);
            }
        }
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        std::array<unsigned char, 8> bytes;
        for (unsigned char& byte : bytes) {
            // Mostly bytes near the ones tested for, where a borrow matters.
            const auto pick = random();
            byte =
                static_cast<unsigned char>(pick % 4 == 0 ? pick >> 8 : 0x1e + (pick >> 8) % 0x44);
        }
        ExpectSameAsEachByte(bytes);
    }
}

// A field is quoted for the bytes that need it wherever they stand, the
// word-wide test's tail included.
TEST(WordScan, DelimitedFieldsAreQuotedForABreakAnywhere) {
    for (std::size_t length = 1; length <= 19; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char c : {',', '"', '\r', '\n'}) {
                std::string field(length, 'a');
                field[at] = c;
                std::string out;
                AppendDelimitedField(out, field, ',');
                ASSERT_EQ(out.front(), '"') << length << " " << at << " " << int{c};
            }
            std::string out;
            AppendDelimitedField(out, std::string(length, '\t'), ',');
            ASSERT_EQ(out, std::string(length, '\t'));
        }
    }
}

}  // namespace
}  // namespace halyard
