#include <gtest/gtest.h>

#include "core/update/FeedScan.h"

namespace tamsel {
namespace {

std::string Feed(const std::string& version) {
    return "<?xml version=\"1.0\"?><products><product><name>Tamsel</name><version>" + version +
           "</version></product></products>";
}

TEST(ScanFeedVersion, WhatCountsAsAnotherVersion) {
    struct Case {
        std::string feed;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {Feed("6.0"), std::nullopt},
        {Feed("6.0a"), "6.0a"},
        {"<name>Tamsel</name><version>6.0A</version>", "6.0A"},
        {"<name>TAMSEL</name><version>7.0</version>", std::nullopt}, // the word is case-sensitive
        {Feed("5.9"), "5.9"},                                        // lower still counts
        {Feed(""), ""},                                              // empty still counts
        {Feed(" 6.0 "), " 6.0 "},                                    // blanks are kept
        {Feed("12345678"), "12345678"}, // 8 characters: "</ve" ends the 12 copied
        {Feed("123456789"), std::nullopt},
        {"<version>7.0</version><name>Tamsel</name>", std::nullopt}, // version before the word
        {"<p>Other</p><version>1.0</version><p>Tamsel</p><x><version>7.1</version>", "7.1"},
        {"Tamsel<version>7.1</vx>", std::nullopt},
        {"Tamsel<version>7.1</ve", "7.1"}, // "</ve" is all it needs
        {"", std::nullopt},
        {std::string("Tam\0sel<version>7.0</version>", 29), std::nullopt}, // ends at a zero
        {"no product here <version>9</version>", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanFeedVersion(c.feed, "6.0"), c.version) << c.feed;
}

TEST(UpdateNotice, NamesTheVersion) {
    EXPECT_EQ(UpdateNotice("7.0"), "New Version 7.0 is Available, Download Now");
    EXPECT_EQ(UpdateNotice(""), "New Version  is Available, Download Now");
}

} // namespace
} // namespace tamsel
