/*
 * Tests of the text conversion used for the record files. fromFileBytes keeps bytes that form
 * valid UTF-8 as they are, and otherwise reads every byte on its own as Windows-1252. toFileBytes
 * writes one byte per character when the whole text fits Windows-1252, and otherwise writes the
 * UTF-8 unchanged. The round-trip checks tie the two together: whatever toFileBytes writes,
 * fromFileBytes must read back as the same text.
 */
#include "record/filetext.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::string_literals;

// One decoding case: name labels the row in a failure, bytes is the file content, and text is the
// UTF-8 that fromFileBytes must return.
struct ReadRow {
    const char* name;
    std::string bytes;
    std::string text;
};

// Every malformed row (a cut sequence, an overlong form, an encoded surrogate, a value past the
// top) turns the whole input into Windows-1252, not just the bad bytes.
TEST(FileText, ReadsUtf8AsItIsAndAnythingElseAsWindows1252) {
    const ReadRow rows[] = {
        {"ascii with line end", "120\r\n", "120\r\n"},
        {"empty", "", ""},
        {"utf8 accent", "\xC3\xA8\r\n", "è\r\n"},
        {"utf8 outside cp1252", "\xC5\x81ukasz \xE6\x9D\x8E", "Łukasz 李"},
        {"cp1252 accent", "\xE8\r\n", "è\r\n"},
        {"cp1252 euro and quotes", "\x80\x93\x94\x9F", "€“”Ÿ"},
        {"cp1252 undefined bytes", "\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {"cut utf8 sequence", "\xC3(", "Ã("},
        {"overlong slash", "\xC0\xAF", "À¯"},
        {"encoded surrogate", "\xED\xA0\x80", "í\u00A0€"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "ô\u0090€€"},
        {"binary with nul", "\x00\xFF\xFE\x01"s, "\x00ÿþ\x01"s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(record::fromFileBytes(row.bytes), row.text);
    }
}

// The second argument says the bytes were cut by a read limit; only an incomplete sequence at the
// very end is then dropped.
TEST(FileText, DropsOnlyAUtf8SequenceCutByTheReadLimit) {
    // "aè" cut after the first byte of "è": a truncated read keeps the UTF-8 reading.
    EXPECT_EQ(record::fromFileBytes("a\xC3\xA8"
                                    "b\xC3",
                                    true),
              "aèb");
    // The same bytes as a whole file are not UTF-8.
    EXPECT_EQ(record::fromFileBytes("a\xC3\xA8"
                                    "b\xC3",
                                    false),
              "aÃ¨bÃ");
    // A malformed byte before the cut still makes the whole read Windows-1252.
    EXPECT_EQ(record::fromFileBytes("\xE8"
                                    "b\xC3",
                                    true),
              "èbÃ");
}

struct WriteRow {
    const char* name;
    std::string text;
    std::string bytes;
};

TEST(FileText, WritesWindows1252WhenItHoldsTheTextAndReadsItBack) {
    const WriteRow rows[] = {
        {"empty", "", ""},
        {"ascii", "Sole\r\n", "Sole\r\n"},
        {"accent as one byte", "è\r\n", "\xE8\r\n"},
        {"Latin-1 letters and signs", "àéìòùÀÉÌÒÙçñüß\u00A0¡¿",
         "\xE0\xE9\xEC\xF2\xF9\xC0\xC9\xCC\xD2\xD9\xE7\xF1\xFC\xDF\xA0\xA1\xBF"},
        {"cp1252 extras", "€…‘’Œœ", "\x80\x85\x91\x92\x8C\x9C"},
        {"undefined bytes kept", "\u0081\u009D", "\x81\x9D"},
        {"polish letter", "Łukasz", "\xC5\x81ukasz"},
        {"chinese", "李", "\xE6\x9D\x8E"},
        {"one char outside makes all utf8", "è李", "\xC3\xA8\xE6\x9D\x8E"},
        {"single bytes that would read as utf8", "Ã¨", "\xC3\x83\xC2\xA8"},
        {"nul survives", "a\0b"s, "a\0b"s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(record::toFileBytes(row.text), row.bytes);
        // The write must also read back as the row's text, so no row can pass with bytes that
        // decode differently.
        EXPECT_EQ(record::fromFileBytes(record::toFileBytes(row.text)), row.text);
    }
}

// Covers each high byte, so decoding a lone byte and encoding it again must map one to one over
// the whole range.
TEST(FileText, EveryWindows1252ByteSurvivesTheRoundTrip) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        const std::string bytes(1, static_cast<char>(b));
        const std::string text = record::fromFileBytes(bytes);
        EXPECT_TRUE(record::isValidUtf8(text));
        EXPECT_EQ(record::toFileBytes(text), bytes);
    }
}

TEST(FileText, InvalidUtf8InMemoryIsWrittenUnchanged) {
    // Text that is not valid UTF-8 cannot be mapped to Windows-1252, so it is returned byte for
    // byte.
    EXPECT_EQ(record::toFileBytes("\xFF\xC3"), "\xFF\xC3");
}

} // namespace
