// Reading the update service's answers: names in any letter case, numbers as strings, nulls,
// unknown properties, empty bodies, and the answers that must be refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/updater/UpdatesJson.h"

namespace tarnovia {
namespace {

using wembric::Version;

// Expected holds two kinds of absence: std::nullopt means the reader returns no response at all,
// while SnapshotInfoResponse{std::nullopt} means an object was read but carried no version.
struct SnapshotCase {
    const char* Body;
    std::optional<SnapshotInfoResponse> Expected;
};

// Each property name matches in any letter case, and extra properties of any shape are skipped. A
// missing version and a null version both give an empty version; only an empty body or a bare null
// gives no response.
TEST(UpdatesJson, SnapshotAnswersReadWhateverTheLetterCaseOfTheirNames) {
    const std::vector<SnapshotCase> cases = {
        {R"({"game_version":"1.5.0"})", SnapshotInfoResponse{Version(1, 5, 0)}},
        {R"({"GAME_VERSION":"1.5.0"})", SnapshotInfoResponse{Version(1, 5, 0)}},
        {R"({"Game_Version":"1.2","extra":{"nested":[1,2]}})", SnapshotInfoResponse{Version(1, 2)}},
        {R"({"game_version":null})", SnapshotInfoResponse{std::nullopt}},
        {R"({})", SnapshotInfoResponse{std::nullopt}},
        {"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const SnapshotCase& entry : cases) {
        // Names the failing body in the report, since every case shares one assertion.
        SCOPED_TRACE(entry.Body);
        EXPECT_EQ(UpdatesJson::ReadSnapshot(entry.Body), entry.Expected);
    }
}

// Quoted numbers such as "2048" and "12" read as integers, type 1 reads as a file and 0 as a
// directory, and the list the answer leaves out, removed, stays unset rather than becoming an
// empty list.
TEST(UpdatesJson, SessionAnswersReadNumbersFromStringsAndKeepMissingListsAbsent) {
    auto response = UpdatesJson::ReadCreateSession(R"({
        "session_id": "s-1", "TOTAL_DOWNLOAD_BYTES": "2048", "unknown": true,
        "diff": {
            "added": [{"type": 1, "name": "data/a.ogg", "size": "12", "hash": "AAEC"}],
            "Changed": [{"Type": 0, "Name": "data/sounds", "Size": 0, "Hash": null}]
        }
    })");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Session_Id, "s-1");
    EXPECT_EQ(response->total_download_bytes, 2048);
    ASSERT_TRUE(response->Diff);
    EXPECT_FALSE(response->Diff->Removed);
    ASSERT_TRUE(response->Diff->Added);
    EXPECT_EQ(*response->Diff->Added, (std::vector<DiffItem>{{DiffItemType::File, "data/a.ogg", 12, "AAEC"}}));
    ASSERT_TRUE(response->Diff->Changed);
    // The null hash reads as an empty string, as the null session id does in the next test.
    EXPECT_EQ(*response->Diff->Changed, (std::vector<DiffItem>{{DiffItemType::Directory, "data/sounds", 0, ""}}));
}

// Null splits by kind: a null string reads as empty and a null list or diff as unset, while []
// stays a present, empty list. An item whose only field is null equals a default DiffItem.
TEST(UpdatesJson, NullObjectsArraysAndStringsReadAsAbsentOrEmpty) {
    auto response = UpdatesJson::ReadCreateSession(
        R"({"Session_Id":null,"Diff":{"Removed":null,"Added":[],"Changed":[{"Name":null}]},"total_download_bytes":7})");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Session_Id, "");
    EXPECT_EQ(response->total_download_bytes, 7);
    EXPECT_FALSE(response->Diff->Removed);
    EXPECT_TRUE(response->Diff->Added->empty());
    EXPECT_EQ(response->Diff->Changed->at(0), DiffItem{});
    // A null diff leaves Diff unset; the empty body yields no response at all, so the last check
    // tests the optional itself.
    EXPECT_FALSE(UpdatesJson::ReadCreateSession(R"({"diff":null})")->Diff);
    EXPECT_FALSE(UpdatesJson::ReadCreateSession(""));
}

// Each snapshot body breaks one rule: an unreadable version, five parts, a number where a string
// belongs, an array at the top, an unclosed object, a trailing comma, or a bare string.
TEST(UpdatesJson, AnswersThatDoNotFitTheirRecordAreRefused) {
    const std::vector<const char*> snapshots = {
        R"({"game_version":"x"})", R"({"game_version":"1.2.3.4.5"})", R"({"game_version":5})",
        R"([{"game_version":"1.0"}])", R"({"game_version":"1.0")", R"({"game_version":"1.0",})", "\"text\"",
        // A number beyond the double range, even in a property nobody reads.
        R"({"game_version":"1.0","extra":1e400})",
    };
    for (const char* body : snapshots) {
        SCOPED_TRACE(body);
        EXPECT_THROW(UpdatesJson::ReadSnapshot(body), JsonReadException);
    }
    // A quoted number with junk after it, a fraction, and a null number (refused, unlike a null
    // string). 18446744073709551615 exceeds every 64-bit signed value, and -2e308 is beyond the
    // double range. The rest are wrong kinds: a diff or list, a null item, a quoted type, a
    // numeric name, an object as session id.
    const std::vector<const char*> sessions = {
        R"({"total_download_bytes":"2048x"})", R"({"total_download_bytes":20.5})", R"({"total_download_bytes":null})",
        R"({"total_download_bytes":18446744073709551615})", R"({"diff":[]})", R"({"diff":{"added":{}}})",
        R"({"diff":{"added":[null]}})", R"({"diff":{"added":[{"type":"1"}]}})", R"({"diff":{"added":[{"name":3}]}})",
        R"({"session_id":{}})", R"({"total_download_bytes":-2e308})",
    };
    for (const char* body : sessions) {
        SCOPED_TRACE(body);
        EXPECT_THROW(UpdatesJson::ReadCreateSession(body), JsonReadException);
    }
}

TEST(UpdatesJson, AnAnswerHoldingANulByteIsRefusedWhateverFollowsIt) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL in the string's length; a plain literal would end
    // at the NUL and read as valid JSON.
    const std::string snapshot = "{\"game_version\":\"1.0\"}\0{junk"s;
    EXPECT_THROW(UpdatesJson::ReadSnapshot(snapshot), JsonReadException);
    const std::string session = "{\"session_id\":\"s\",\"total_download_bytes\":1}\0"s;
    EXPECT_THROW(UpdatesJson::ReadCreateSession(session), JsonReadException);
}

// Each value lies just past a limit: 2147483648 is one above the largest 32-bit signed value, and
// 9223372036854775808 and -9223372036854775809 lie just outside the 64-bit signed range, which
// 1e19 also exceeds. 18446744073709551616 is one above the 64-bit unsigned range, and 1e400 is
// beyond double even where nobody reads it.
TEST(UpdatesJson, NumbersThatOverflowTheirTypeAreRefused) {
    const std::vector<const char*> snapshots = {
        R"({"game_version":"1.2147483648"})", R"({"unknown":1e400})", R"({"game_version":"1.0","x":-1e400})",
    };
    for (const char* body : snapshots) {
        SCOPED_TRACE(body);
        EXPECT_THROW(UpdatesJson::ReadSnapshot(body), JsonReadException);
    }
    const std::vector<const char*> sessions = {
        R"({"total_download_bytes":1e400})",
        R"({"total_download_bytes":-1e400})",
        R"({"total_download_bytes":9223372036854775808})",
        R"({"total_download_bytes":-9223372036854775809})",
        R"({"total_download_bytes":"9223372036854775808"})",
        R"({"total_download_bytes":"-99999999999999999999"})",
        R"({"diff":{"added":[{"type":2147483648}]}})",
        R"({"diff":{"added":[{"type":-2147483649}]}})",
        R"({"diff":{"added":[{"type":1e400}]}})",
        R"({"diff":{"changed":[{"size":1e19}]}})",
        R"({"diff":{"changed":[{"size":"18446744073709551616"}]}})",
    };
    for (const char* body : sessions) {
        SCOPED_TRACE(body);
        EXPECT_THROW(UpdatesJson::ReadCreateSession(body), JsonReadException);
    }
}

}  // namespace
}  // namespace tarnovia
