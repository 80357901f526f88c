// The line that tells what the send texts will send, before they are sent: identifier, record
// lengths and count by the send path's own rules, and the reasons a result is likely not meant.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "channel/SendPreview.h"

namespace {

struct PreviewCase {
    const char* name;
    const char16_t* id;
    // A QString, unlike the other texts, so that a case can take its data from Hex().
    QString data;
    bool hex;
    bool extended;
    bool remote;
    const char16_t* summary;
    std::vector<const char16_t*> warnings;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const PreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendPreviewTest : public ::testing::TestWithParam<PreviewCase> { };

TEST_P(SendPreviewTest, SummaryAndWarnings)
{
    const PreviewCase& c = GetParam();
    const SendPreview p = PreviewSend(QString::fromUtf16(c.id), c.data, c.hex, c.extended, c.remote);
    EXPECT_EQ(p.summary, QString::fromUtf16(c.summary));
    QStringList want;
    for (const char16_t* w : c.warnings)
        want << QString::fromUtf16(w);
    // The list comparison also checks the order of the warnings.
    EXPECT_EQ(p.warnings, want);
    EXPECT_EQ(p.Warns(), !want.isEmpty());
}

// Writes the bytes 00, 01, 02 and so on as two-digit pairs with spaces between, so the digit count
// is even and only the length matters. Hex(26) makes records of 8+8+8+2 bytes, which the summary
// lists one by one; Hex(41) makes six, which it shortens to 8×5+1.
QString Hex(int bytes)
{
    QStringList parts;
    for (int i = 0; i < bytes; ++i)
        parts << QStringLiteral("%1").arg(i & 0xFF, 2, 16, QLatin1Char('0'));
    return parts.join(u' ');
}

// Names for the three bools of PreviewCase, in the order hex, extended, remote.
constexpr bool kHex = true;
constexpr bool kChars = false;
constexpr bool kStd = false;
constexpr bool kExt = true;
constexpr bool kData = false;
constexpr bool kRemote = true;

// An identifier with an even digit count is filled with zeros on the left: 07FF gives 000007FF.
// With an odd count a 0 is first added at the end, so 7FF becomes 7FF0, which is also above the
// standard limit and raises a second warning. A character that is not a hexadecimal digit keeps
// its place as 0: 12.34 has five characters and becomes 12 03 40. In the data, CR and LF likewise
// take one digit place each, so 11 CR LF 22 makes three bytes.
INSTANTIATE_TEST_SUITE_P(Texts, SendPreviewTest,
    ::testing::Values(PreviewCase { "PlainStandardFrame", u"07FF", QStringLiteral("11 22 33"), kHex, kStd,
                          kData, u"→ ID 000007FF · 3 字节 · 1 帧", {} },
        PreviewCase { "ThreeDigitIdentifierAndNineBytes", u"7FF",
            QStringLiteral("11 22 33 44 55 66 77 88 99"), kHex, kStd, kData,
            u"→ ID 00007FF0 · 8+1 字节 · 2 帧",
            { u"帧ID位数为奇数，末尾补0：7FF → 7F F0", u"标准帧ID大于7FF", u"数据超过8字节，分为2帧" } },
        PreviewCase { "OddDataDigits", u"0123", QStringLiteral("11 22 3"), kHex, kStd, kData,
            u"→ ID 00000123 · 3 字节 · 1 帧", { u"数据位数为奇数，末位补0" } },
        PreviewCase { "StandardAboveLimit", u"0800", QStringLiteral("01"), kHex, kStd, kData,
            u"→ ID 00000800 · 1 字节 · 1 帧", { u"标准帧ID大于7FF" } },
        PreviewCase { "ExtendedAtLimit", u"1FFFFFFF", QStringLiteral("01"), kHex, kExt, kData,
            u"→ ID 1FFFFFFF · 1 字节 · 1 帧", {} },
        PreviewCase { "ExtendedAboveLimit", u"FFFFFFFF", QStringLiteral("01"), kHex, kExt, kData,
            u"→ ID FFFFFFFF · 1 字节 · 1 帧", { u"扩展帧ID大于1FFFFFFF" } },
        PreviewCase { "NoDataSendsNoFrame", u"12", QString(), kHex, kStd, kData, u"→ ID 00000012 · 0 帧",
            { u"数据为空，不发送任何帧" } },
        PreviewCase { "RemoteFrameWithoutData", u"0123", QString(), kHex, kStd, kRemote,
            u"→ ID 00000123 · 0 帧", { u"数据为空，不发送任何帧" } },
        PreviewCase { "FourRecordsListed", u"0100", Hex(26), kHex, kStd, kData,
            u"→ ID 00000100 · 8+8+8+2 字节 · 4 帧", { u"数据超过8字节，分为4帧" } },
        PreviewCase { "ManyRecordsCounted", u"0100", Hex(41), kHex, kStd, kData,
            u"→ ID 00000100 · 8×5+1 字节 · 6 帧", { u"数据超过8字节，分为6帧" } },
        PreviewCase { "ManyFullRecords", u"0100", Hex(48), kHex, kStd, kData,
            u"→ ID 00000100 · 8×6 字节 · 6 帧", { u"数据超过8字节，分为6帧" } },
        PreviewCase { "CharacterMode", u"0100", QStringLiteral("AB"), kChars, kStd, kData,
            u"→ ID 00000100 · 2 字节 · 1 帧", {} },
        PreviewCase { "CharacterBeyondOneByte", u"0100", QStringLiteral("A中"), kChars, kStd, kData,
            u"→ ID 00000100 · 2 字节 · 1 帧", { u"字符“中”超出一个字节，只取低8位" } },
        PreviewCase { "FullStopInIdentifier", u"12.34", QStringLiteral("01"), kHex, kExt, kData,
            u"→ ID 00120340 · 1 字节 · 1 帧",
            { u"帧ID含非十六进制字符“.”", u"帧ID位数为奇数，末尾补0：12.34 → 12 03 40" } },
        PreviewCase { "IdentifierTooLong", u"123456789A", QStringLiteral("01"), kHex, kExt, kData,
            u"→ ID 12345678 · 1 字节 · 1 帧", { u"帧ID超过8位，只用前8位" } },
        PreviewCase { "LineBreakInHexData", u"0100", QStringLiteral("11\r\n22"), kHex, kStd, kData,
            u"→ ID 00000100 · 3 字节 · 1 帧", { u"数据含非十六进制字符“换行”" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendPreviewLine, SummaryThenReasons)
{
    const SendPreview p = PreviewSend(
        QStringLiteral("7FF"), QStringLiteral("11 22 33 44 55 66 77 88 99"), true, false, false);
    // The reasons follow the summary after two spaces and 注意：, joined by ； in the order of
    // warnings.
    EXPECT_EQ(p.Line(),
        QStringLiteral("→ ID 00007FF0 · 8+1 字节 · 2 帧  注意：帧ID位数为奇数，末尾补0：7FF → 7F F0；"
                       "标准帧ID大于7FF；数据超过8字节，分为2帧"));
    // Without warnings the line is the summary alone, with no label after it.
    EXPECT_EQ(PreviewSend(QStringLiteral("07FF"), QStringLiteral("11"), true, false, false).Line(),
        QStringLiteral("→ ID 000007FF · 1 字节 · 1 帧"));
}

} // namespace
