// The list window's table model over the run's rows, without the window:
// Qt's own model tester watches every insertion, and the cells say what each
// kind of row found.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QIcon>
#include <QSignalSpy>

#include "gui/list/CheckResultsModel.h"

namespace tamsel {
namespace {

const std::string kSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

// Builds a row as the run would leave it. An empty computed hash stands for a line that was never
// hashed, so its size is 0; otherwise the size is 1536 bytes, which is 1.5 × 1024 and shows as
// "1.50 KiB".
CheckItem Item(std::size_t line, CheckStatus status, std::string name, std::string computed,
               std::string reason = {}) {
    CheckItem item;
    item.lineNumber = line;
    item.status = status;
    item.name = std::move(name);
    item.expected = kSha256;
    // Has to come before the next line, which moves computed away and would leave its emptiness
    // unspecified.
    item.size = computed.empty() ? 0 : 1536;
    item.computed = std::move(computed);
    item.reason = std::move(reason);
    return item;
}

TEST(CheckResultsModel, GrowsInBatchesAsQtsModelTesterExpects) {
    auto rows = std::make_shared<CheckRows>();
    CheckResultsModel model(rows);
    // Attached while the model is still empty, so it sees both insertions below; Fatal aborts the
    // test on the first broken model rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy batches(&model, &CheckResultsModel::batchAppended);

    EXPECT_EQ(model.TakeRows(100).rows, 0u) << "nothing published, nothing inserted";
    for (std::size_t line = 1; line <= 5000; ++line)
        rows->Add(
            Item(line, CheckStatus::Ok, std::string("f").append(std::to_string(line)), kSha256));
    rows->Publish();
    // The argument caps one batch: of 5000 published rows 3000 go in and 2000 wait. The second
    // call asks for 3000 again and gets just the 2000 left.
    EXPECT_EQ(model.TakeRows(3000).waiting, 2000u);
    EXPECT_EQ(model.rowCount(), 3000);
    EXPECT_EQ(model.TakeRows(3000).rows, 2000u);
    EXPECT_EQ(model.rowCount(), 5000);
    // Two, not three: the first TakeRows found nothing and must not signal a batch.
    EXPECT_EQ(batches.count(), 2);
    EXPECT_EQ(model.data(model.index(4999, CheckResultsModel::File), Qt::DisplayRole).toString(),
              "f5000");
    // Rows count from 0 and line numbers from 1, so row 4999 holds f5000 and row 5000 is one past
    // the end.
    EXPECT_FALSE(model.data(model.index(5000, CheckResultsModel::File), Qt::DisplayRole).isValid())
        << "a row not taken yet is not there";
}

TEST(CheckResultsModel, EachKindOfRowShowsWhatItFound) {
    auto rows = std::make_shared<CheckRows>();
    rows->Add(Item(1, CheckStatus::Ok, "one.txt", kSha256));
    // The name holds a raw escape character, which the File cell must spell out as U+001B.
    rows->Add(Item(2, CheckStatus::Failed, "bad\x1b[2J.bin", std::string(64, 'f')));
    rows->Add(Item(3, CheckStatus::Unreadable, "locked", {}, "Permission denied"));
    rows->Add(Item(7, CheckStatus::Malformed, {}, {}));
    rows->Publish();
    CheckResultsModel model(rows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.TakeRows(10);
    const auto cell = [&model](int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
    };
    struct Case {
        int row;
        const char* file;
        const char* status;
        const char* size;
    };
    // The last two rows have size 0, and their Size cell must be blank, not a zero size.
    for (const Case& c :
         {Case{0, "one.txt", "OK", "1.50 KiB"}, Case{1, "badU+001B[2J.bin", "FAILED", "1.50 KiB"},
          Case{2, "locked", "unreadable", ""}, Case{3, "line 7", "improperly formatted", ""}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(cell(c.row, CheckResultsModel::File).toString(), QString::fromUtf8(c.file));
        EXPECT_EQ(cell(c.row, CheckResultsModel::Status).toString(), c.status);
        EXPECT_EQ(cell(c.row, CheckResultsModel::Size).toString(), c.size);
        EXPECT_EQ(cell(c.row, CheckResultsModel::Expected).toString(),
                  QString::fromStdString(kSha256));
    }
    EXPECT_EQ(cell(1, CheckResultsModel::Computed).toString(), QString(64, 'f'));
    EXPECT_EQ(cell(2, CheckResultsModel::Status, Qt::ToolTipRole).toString(), "Permission denied");
    EXPECT_EQ(cell(1, CheckResultsModel::Status, Qt::ForegroundRole).value<QColor>(),
              QColor(255, 0, 0));
    // An empty QVariant leaves the view's default colour: the red belongs to the Status cell, not
    // to the file name beside it.
    EXPECT_EQ(cell(1, CheckResultsModel::File, Qt::ForegroundRole), QVariant());
    EXPECT_FALSE(cell(0, CheckResultsModel::Status, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(cell(3, CheckResultsModel::Status, CheckResultsModel::kStatusRole).toInt(),
              static_cast<int>(CheckStatus::Malformed));
}

} // namespace
} // namespace tamsel
