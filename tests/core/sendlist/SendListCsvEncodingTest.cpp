// A send-list CSV saved by a spreadsheet on Chinese Windows holds GBK, not UTF-8: its texts read
// as GB18030, as the program's other documents do, instead of turning into replacement characters.
#include <gtest/gtest.h>

#include "CodePageSamples.h"
#include "sendlist/SendListCsv.h"

namespace {

TEST(SendListCsvEncoding, GbkFileReadsAsGb18030)
{
    std::vector<SendListRow> rows;
    for (const CodePageSample& sample : kCodePageSamples) {
        SendListRow row;
        row.name = QString::fromUtf8(sample.utf8.data(), qsizetype(sample.utf8.size()));
        row.idText = QStringLiteral("123");
        row.dataText = QStringLiteral("01 02");
        row.periodText = QStringLiteral("10");
        rows.push_back(row);
    }
    // The same file with every name in the bytes Chinese Windows stores.
    std::string csv = SendListToCsv(rows).toStdString();
    for (const CodePageSample& sample : kCodePageSamples) {
        const size_t at = csv.find(std::string(sample.utf8) + ",");
        ASSERT_NE(at, std::string::npos) << sample.name;
        csv.replace(at, sample.utf8.size(), sample.gb18030);
    }
    const SendListCsvResult read = SendListFromCsv(QByteArray::fromStdString(csv));
    EXPECT_TRUE(read.errors.empty());
    ASSERT_EQ(read.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(read.rows[i].name.toStdString(), rows[i].name.toStdString()) << kCodePageSamples[i].name;
}

} // namespace
