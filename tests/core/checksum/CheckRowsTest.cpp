// The list run's rows as the window keeps them: every kind of item comes
// back whole, across blocks and pages, and rows published on one thread are
// taken on another in order and in batches.
#include <gtest/gtest.h>

#include <thread>

#include "core/checksum/CheckRows.h"

namespace tamsel {
namespace {

const std::string kSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

// The defaults fit a plain SHA-256 line of size 0 with no reason, so a case spells out just what
// differs.
CheckItem Item(std::size_t line, CheckStatus status, std::string name, std::string expected,
               std::string computed, std::string reason = {}, std::uint64_t size = 0,
               Algorithm kind = Algorithm::SHA256) {
    CheckItem item;
    item.lineNumber = line;
    item.status = status;
    item.name = std::move(name);
    item.kind = kind;
    item.expected = std::move(expected);
    item.computed = std::move(computed);
    item.reason = std::move(reason);
    item.size = size;
    return item;
}

void ExpectSame(const CheckItem& got, const CheckItem& want) {
    EXPECT_EQ(got.lineNumber, want.lineNumber);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.expected, want.expected);
    EXPECT_EQ(got.computed, want.computed);
    EXPECT_EQ(got.reason, want.reason);
    EXPECT_EQ(got.size, want.size);
}

TEST(CheckRows, EveryKindOfItemComesBackWhole) {
    const std::string upper = "5891B5B522D5DF086D0FF0B110FBD9D21BB4FC7163AF34D08286A2E846F6BE03";
    const std::string sha512(128, 'a');
    // The items differ where compact storage could lose something: a hash in capitals, sizes past
    // 31 and 32 bits, a 128-digit hash, an empty hash, a hash that isn't hex, and a name of 40000
    // bytes. The name in item 10 is given its length of 4 because it holds a zero byte, at which a
    // plain literal would end.
    const std::vector<CheckItem> items = {
        Item(1, CheckStatus::Ok, "one.txt", kSha256, kSha256, {}, 6),
        Item(2, CheckStatus::Ok, "upper case.txt", upper, kSha256, {}, 6),
        Item(3, CheckStatus::Failed, "bad.bin", std::string(64, '0'), kSha256, {}, 1u << 31),
        Item(4, CheckStatus::Ok, "big", sha512, sha512, {}, std::uint64_t{5} << 40,
             Algorithm::SHA512),
        Item(5, CheckStatus::Missing, "gone\nwith a line feed", kSha256, {}),
        Item(6, CheckStatus::Unreadable, "locked", kSha256, {}, "Permission denied"),
        Item(7, CheckStatus::Malformed, {}, {}, {}, "no hash"),
        Item(8, CheckStatus::Malformed, {}, "zz", {}),
        Item(9, CheckStatus::Skipped, std::string(40000, 'n'), kSha256, {}),
        Item(10, CheckStatus::Ok, std::string("\xff\xfe\0x", 4), kSha256, kSha256, {}, 6),
        Item(11, CheckStatus::Failed, "empty listed", {}, kSha256),
    };
    CheckRows rows;
    for (const CheckItem& item : items)
        rows.Add(item);
    // Add alone doesn't make a row visible to the taking side; Publish does, and Take then reports
    // how many rows came over.
    EXPECT_EQ(rows.Take().rows, 0u) << "nothing is seen before it is published";
    rows.Publish();
    EXPECT_EQ(rows.Take().rows, items.size());
    ASSERT_EQ(rows.Size(), items.size());
    for (std::size_t row = 0; row < items.size(); ++row) {
        SCOPED_TRACE(row);
        // Item() builds a full item from the stored row, so the comparison covers storing and
        // rebuilding together.
        ExpectSame(rows[row].Item(), items[row]);
    }
    // A good line's listed hash costs nothing beyond its digest.
    EXPECT_TRUE(rows[0].expectedIsComputed);
    // 64 hex digits are stored as 32 bytes, two digits to a byte.
    EXPECT_EQ(rows[0].Digest().size(), 32u);
    // Row 1 lists its hash in capitals. The computed hash is in small letters, so the listed text
    // can't be rebuilt from the digest and has to be kept by itself.
    EXPECT_FALSE(rows[1].expectedIsComputed);
}

TEST(CheckRows, RowsPublishedOnOneThreadAreTakenInOrderOnAnother) {
    constexpr std::size_t kRows = 20000; // several blocks and pages
    CheckRows rows;
    std::thread run([&rows] {
        for (std::size_t line = 1; line <= kRows; ++line) {
            rows.Add(Item(line, CheckStatus::Ok, "file " + std::to_string(line), kSha256, kSha256,
                          {}, line));
            if (line % 97 == 0)
                rows.Publish();
        }
        rows.Publish();
    });
    std::size_t checked = 0;
    while (checked < kRows) {
        // The limit bounds a single Take, however many rows are waiting; the rest stay for the
        // next round.
        const CheckRows::Taken taken = rows.Take(1000);
        EXPECT_LE(taken.rows, 1000u);
        // Size() counts the rows taken so far, so this goes on from the last checked row to the
        // end of the new batch. Line numbers start at 1 and rows at 0, hence the + 1.
        for (; checked < rows.Size(); ++checked) {
            const CheckRow& row = rows[checked];
            ASSERT_EQ(row.lineNumber, checked + 1);
            ASSERT_EQ(row.Name(), "file " + std::to_string(checked + 1));
            ASSERT_EQ(row.Computed(), kSha256);
        }
        // Nothing was waiting, so let the publishing thread run instead of spinning.
        if (taken.rows == 0)
            std::this_thread::yield();
    }
    run.join();
    // The loop ended with 20000 rows checked, so after the join there must be nothing left over
    // and nothing counted twice.
    EXPECT_EQ(rows.Take().rows, 0u);
    EXPECT_EQ(rows.Size(), kRows);
}

} // namespace
} // namespace tamsel
