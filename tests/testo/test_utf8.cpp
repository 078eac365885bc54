/*
 * Checks the UTF-8 reader and writer of testo against tables of byte strings. decode reads one
 * code point at a given position and reports three things: its value, its length (0 when the bytes
 * are no valid sequence) and whether the text ended in the middle of a sequence. next, isValid and
 * validPrefix are each checked against what that same reading implies. A last test writes every
 * scalar value with append and reads it back.
 */
#include "testo/utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// One case of decode at position 0: length 0 marks an invalid sequence, and cutShort is true only
// when the text ends before a sequence that was right so far is complete.
struct DecodeRow {
    const char* name;
    std::string text;
    char32_t value;
    std::size_t length;
    bool cutShort;
};

TEST(Utf8, DecodeReadsOneCodePointAsStrictlyAsTheStandardAsks) {
    // The rows pair the edges of each length, such as C2 80 for U+0080, the lowest two-byte value,
    // against forbidden forms; E0 80 counts as damage rather than a cut, because after E0 the next
    // byte must be at least A0.
    const DecodeRow rows[] = {
        {"ASCII", "A", U'A', 1, false},
        {"NUL is a character", "\0"s, 0, 1, false},
        {"two bytes, lowest", "\xC2\x80", 0x80, 2, false},
        {"two bytes", "è", U'è', 2, false},
        {"three bytes, lowest", "\xE0\xA0\x80", 0x800, 3, false},
        {"three bytes", "李", U'李', 3, false},
        {"last before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3, false},
        {"first after the surrogates", "\xEE\x80\x80", 0xE000, 3, false},
        {"four bytes, lowest", "\xF0\x90\x80\x80", 0x10000, 4, false},
        {"highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, false},
        {"a lone continuation byte", "\x80", 0, 0, false},
        {"C0 and C1 never lead", "\xC0\x80", 0, 0, false},
        {"C1 lead", "\xC1\xBF", 0, 0, false},
        {"overlong three bytes", "\xE0\x9F\xBF", 0, 0, false},
        {"surrogate", "\xED\xA0\x80", 0, 0, false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0, false},
        {"F5 never leads", "\xF5\x80\x80\x80", 0, 0, false},
        {"FF never leads", "\xFF", 0, 0, false},
        {"a continuation missing in the middle", "\xE6\x41\x8E", 0, 0, false},
        {"cut short after the lead", "\xE6", 0, 0, true},
        {"cut short after two of three", "\xE6\x9D", 0, 0, true},
        {"cut short after three of four", "\xF0\x9F\x98", 0, 0, true},
        {"cut short, but already wrong", "\xE0\x80", 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const testo::CodePoint c = testo::decode(row.text, 0);
        EXPECT_EQ(c.value, row.value);
        EXPECT_EQ(c.length, row.length);
        EXPECT_EQ(c.cutShort, row.cutShort);
        // On a bad sequence next still moves on by one byte, so a loop over damaged text always
        // advances.
        EXPECT_EQ(testo::next(row.text, 0), row.length == 0 ? 1 : row.length);
        // Each row holds at most one character, so the text is valid exactly when that one decode
        // consumed all of it.
        EXPECT_EQ(testo::isValid(row.text), row.length == row.text.size());
    }
}

TEST(Utf8, DecodeReadsFromThePositionGiven) {
    const std::string text = "aè李\xFF";
    EXPECT_EQ(testo::decode(text, 1).value, U'è');
    EXPECT_EQ(testo::decode(text, 3).value, U'李');
    // Offset 6 is the FF after a (1 byte), è (2 bytes) and 李 (3 bytes); the loop below counts it
    // as a fourth character.
    EXPECT_EQ(testo::decode(text, 6).length, 0u);
    std::size_t pos = 0;
    int characters = 0;
    while (pos < text.size()) {
        pos = testo::next(text, pos);
        ++characters;
    }
    EXPECT_EQ(characters, 4);
}

// The expected length of the longest valid start, and whether what follows is only a sequence cut
// off by the end.
struct PrefixRow {
    const char* name;
    std::string text;
    std::size_t valid;
    bool restCutShort;
};

TEST(Utf8, TheValidPrefixTellsAPieceCutShortFromDamage) {
    const PrefixRow rows[] = {
        {"empty", "", 0, false},
        {"all valid", "Piè李", 7, false},
        {"cut short at the end", "Pi\xC3", 2, true},
        {"damage inside", "Pi\xC3(\xFF", 2, false},
        {"damage then a cut", "\xFF\xC3", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The flag starts as the opposite of the expected answer, so the check passes only if
        // validPrefix writes it.
        bool cut = !row.restCutShort;
        EXPECT_EQ(testo::validPrefix(row.text, &cut), row.valid);
        EXPECT_EQ(cut, row.restCutShort);
        EXPECT_EQ(testo::validPrefix(row.text), row.valid);
    }
}

TEST(Utf8, EveryCodePointWrittenReadsBack) {
    // All 0x110000 code points except the 2048 surrogates, which UTF-8 cannot encode.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string text;
        testo::append(text, cp);
        // For example U+07FF takes 2 bytes and U+0800 takes 3.
        const std::size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        ASSERT_EQ(text.size(), length) << static_cast<unsigned long>(cp);
        const testo::CodePoint c = testo::decode(text, 0);
        ASSERT_EQ(c.value, cp);
        ASSERT_EQ(c.length, length);
        ASSERT_TRUE(testo::isValid(text));
    }
}

} // namespace
