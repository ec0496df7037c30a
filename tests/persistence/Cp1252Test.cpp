/*
 * Tests the conversion between Windows-1252 bytes and UTF-8: each of the 256 bytes round-trips
 * without loss, characters outside the code page become '?' and set the lossy flag, IsCp1252Text
 * reports the offending character, and upper-casing stays within the code page.
 */
#include "persistence/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    // lossy starts true, so the check shows that Utf8ToCp1252 clears the flag on a lossless
    // conversion rather than leaving it untouched.
    bool lossy = true;
    EXPECT_EQ(Utf8ToCp1252(utf8, &lossy), all);
    EXPECT_FALSE(lossy);
    EXPECT_TRUE(IsCp1252Text(utf8));
    EXPECT_EQ(Cp1252Length(utf8), 256u);
}

TEST(Cp1252, MapsTheSpecialBytes)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "€");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");
    EXPECT_EQ(Cp1252ToUtf8("\x9F"), "Ÿ");
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "é");
    EXPECT_EQ(Utf8ToCp1252("“Zürich” – 5 €"), "\x93Z\xFCrich\x94 \x96 5 \x80");
}

TEST(Cp1252, ReportsWhatItCannotHold)
{
    bool lossy = false;
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x82\xBF"
                           "b",
                           &lossy),
              "a?b"); // bitcoin sign
    EXPECT_TRUE(lossy);
    std::string offending;
    EXPECT_FALSE(IsCp1252Text("price 5 ₿ or 6 ₽", &offending));
    EXPECT_EQ(offending, "₿");
    EXPECT_FALSE(IsCp1252Text("bad \xFF byte", &offending));
    EXPECT_EQ(Utf8ToCp1252("\xC0\x80", &lossy), "?"); // an overlong NUL
    EXPECT_TRUE(lossy);
}

TEST(Cp1252, UpperCasesWithinTheCodePage)
{
    EXPECT_EQ(UpperCaseCp1252("custom loan"), "CUSTOM LOAN");
    EXPECT_EQ(UpperCaseCp1252("crédit à œuvre ÿ šž"), "CRÉDIT À ŒUVRE Ÿ ŠŽ");
    EXPECT_EQ(UpperCaseCp1252("straße µ ÷"), "STRAßE µ ÷");
}

} // namespace
