// The per-window signal store and the connection that feeds it: one entry per signal seen with
// its last, smallest and largest value, count, time and direction; the first database that knows
// a frame decodes it; a changed file on disk is noticed.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "SignalTestSupport.h"
#include "capture/CapturedFrame.h"
#include "channel/CConnection.h"
#include "channel/CanCodec.h"

namespace {

// Speed is the word in bytes 0 and 1, low byte first, at 0.5 per bit, so raw 100 reads 50. Gear is
// the low four bits of byte 2, signed: 0x0F reads -1, which the value table names R.
const char* const kFirst = R"(
BO_ 256 Engine: 8 X
 SG_ Speed : 0|16@1+ (0.5,0) [0|100] "rpm" X
 SG_ Gear : 16|4@1- (1,0) [0|0] "" X
BO_ 512 Both: 2 X
 SG_ FromFirst : 0|8@1+ (1,0) [0|0] "" X
VAL_ 256 Gear -1 "R" 0 "N" ;
)";
// Two clashes with the first database: 512 is in both, and 2147483904 is 0x80000100, where bit 31
// marks an extended identifier, so Ext has Engine's number 0x100 as an extended frame.
const char* const kSecond = R"(
BO_ 512 Both: 2 X
 SG_ FromSecond : 0|8@1+ (1,0) [0|0] "" X
BO_ 2147483904 Ext: 1 X
 SG_ Bit : 0|1@1+ (1,0) [0|0] "" X
)";

DatabaseFile FromText(const char* text)
{
    DatabaseFile f;
    f.path = QStringLiteral("memory.dbc");
    f.database = CleanDatabase(text);
    return f;
}

// The order counts: a frame is looked up in kFirst before kSecond, and an entry's database field
// is the index in this vector.
std::shared_ptr<const SignalDatabases> Databases()
{
    return std::make_shared<const SignalDatabases>(
        std::vector<DatabaseFile> { FromText(kFirst), FromText(kSecond) });
}

// The length comes from the data and the copy does not check it, so data must fit in byData.
CanFrame Frame(uint32_t id, bool extended, std::vector<uint8_t> data, bool sent = false, bool remote = false)
{
    CanFrame f;
    SetIdentifier(f, id);
    f.bExtended = extended;
    f.bSend = sent;
    f.bRemote = remote;
    f.nLen = uint8_t(data.size());
    std::copy(data.begin(), data.end(), f.byData);
    return f;
}

// Takes the first entry with this signal name, so names must differ between the messages a test
// feeds. The pointer leads into the store's own entries; do not use it after the store is cleared.
const SignalEntry* EntryOf(const SignalStore& store, const char* name)
{
    for (const SignalEntry& e : store.Entries()) {
        if (e.signal->name == name)
            return &e;
    }
    return nullptr;
}

TEST(SignalStore, KeepsLastMinimumMaximumCountTimeAndDirection)
{
    SignalStore store;
    store.SetDatabases(Databases());
    ASSERT_TRUE(store.Active());
    EXPECT_TRUE(store.AddFrame(Frame(256, false, { 100, 0, 0x0F }), 10)); // Speed 50, Gear -1
    EXPECT_TRUE(store.AddFrame(Frame(256, false, { 10, 0, 0x00 }), 20)); // 5, 0
    const uint64_t before = store.ChangeCount();
    // Low byte first, 0 and 1 make raw 256, and 256 × 0.5 = 128 passes the limit of 100.
    EXPECT_TRUE(store.AddFrame(Frame(256, false, { 0, 1, 0x01 }, true), 30)); // 128 (out of range), 1
    EXPECT_GT(store.ChangeCount(), before);

    ASSERT_EQ(store.Entries().size(), 2u);
    const SignalEntry* speed = EntryOf(store, "Speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->message->name, "Engine");
    EXPECT_EQ(speed->physical, 128);
    EXPECT_EQ(speed->raw, 256u);
    // The smallest value is from the second frame (10 × 0.5), and the out-of-range 128 still
    // counts as the largest.
    EXPECT_EQ(speed->minimum, 5);
    EXPECT_EQ(speed->maximum, 128);
    EXPECT_EQ(speed->count, 3u);
    EXPECT_EQ(speed->timeUs, 30);
    EXPECT_TRUE(speed->sent);
    EXPECT_TRUE(speed->outOfRange);
    EXPECT_EQ(speed->identifier, 256u);
    const SignalEntry* gear = EntryOf(store, "Gear");
    ASSERT_TRUE(gear);
    EXPECT_EQ(gear->minimum, -1);
    EXPECT_EQ(gear->text, nullptr); // 1 has no text; the last value counts
    // The gear pointer is not fetched again: the entry is updated in place, so this frame's text
    // and direction show through it.
    store.AddFrame(Frame(256, false, { 0, 0, 0x0F }), 40);
    ASSERT_NE(gear->text, nullptr);
    EXPECT_EQ(*gear->text, "R");
    EXPECT_FALSE(gear->sent);
}

TEST(SignalStore, FirstDatabaseThatKnowsTheFrameDecodesIt)
{
    SignalStore store;
    store.SetDatabases(Databases());
    EXPECT_TRUE(store.AddFrame(Frame(512, false, { 7, 0 }), 1));
    // Engine is the standard frame 0x100, so the first database does not match and the second
    // decodes this one.
    EXPECT_TRUE(store.AddFrame(Frame(0x100, true, { 1 }), 2));
    ASSERT_EQ(store.Entries().size(), 2u);
    EXPECT_EQ(store.Entries()[0].signal->name, "FromFirst");
    EXPECT_EQ(store.Entries()[0].database, 0u);
    EXPECT_EQ(store.Entries()[1].signal->name, "Bit");
    EXPECT_EQ(store.Entries()[1].database, 1u);
}

// Identifiers 0x001 and 0x200 share a slot of the store's look-up cache; standard and extended 0x001
// are two frames. Each must still reach its own message when they alternate.
TEST(SignalStore, AlternatingIdentifiersReachTheirOwnMessages)
{
    DatabaseFile file = FromText("BO_ 1 One: 1 X\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                 "BO_ 512 Two: 1 X\n SG_ B : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                 "BO_ 2147483649 ExtOne: 1 X\n SG_ C : 0|8@1+ (1,0) [0|0] \"\" X\n");
    SignalStore store;
    store.SetDatabases(std::make_shared<const SignalDatabases>(std::vector<DatabaseFile> { file }));
    for (int i = 0; i < 30; ++i) {
        // i % 3 picks standard 1, standard 0x200, then extended 1. Each gets 10 of the 30 frames,
        // and their last values are i = 27, 28 and 29.
        store.AddFrame(Frame(i % 3 == 1 ? 0x200 : 1, i % 3 == 2, { uint8_t(i) }), i);
    }
    ASSERT_EQ(store.Entries().size(), 3u);
    for (const char* name : { "A", "B", "C" }) {
        const SignalEntry* e = EntryOf(store, name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->count, 10u) << name;
    }
    EXPECT_EQ(EntryOf(store, "A")->physical, 27);
    EXPECT_EQ(EntryOf(store, "B")->physical, 28);
    EXPECT_EQ(EntryOf(store, "C")->physical, 29);
}

TEST(SignalStore, PassesOverWhatNoDatabaseDecodes)
{
    SignalStore store;
    store.SetDatabases(Databases());
    const uint64_t changes = store.ChangeCount();
    EXPECT_FALSE(store.AddFrame(Frame(999, false, { 1 }), 1)); // unknown
    EXPECT_FALSE(store.AddFrame(Frame(256, false, {}, false, true), 1)); // remote: no data
    EXPECT_FALSE(store.AddFrame(Frame(512, true, { 1, 2, 3 }), 1)); // extended 512 is another frame
    // Speed needs bytes 0 and 1 and Gear needs byte 2, so one byte stores nothing and the change
    // count stays.
    store.AddFrame(Frame(256, false, { 1 }), 1); // too short for any signal of its message
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(store.ChangeCount(), changes);
}

TEST(SignalStore, ClearAndNewDatabasesStartAfresh)
{
    SignalStore store;
    store.SetDatabases(Databases());
    store.AddFrame(Frame(512, false, { 7, 0 }), 1);
    // Clearing must raise the change count, not reset it, or a reader comparing counts could miss
    // that the entries are gone.
    uint64_t changes = store.ChangeCount();
    store.Clear();
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_GT(store.ChangeCount(), changes);
    // Clear keeps the databases: the next frame still decodes, with its count starting again at 1.
    store.AddFrame(Frame(512, false, { 9, 0 }), 2);
    ASSERT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.Entries()[0].count, 1u);
    changes = store.ChangeCount();
    store.SetDatabases(nullptr);
    EXPECT_FALSE(store.Active());
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_GT(store.ChangeCount(), changes);
    EXPECT_FALSE(store.AddFrame(Frame(512, false, { 7, 0 }), 3));
    store.SetDatabases(std::make_shared<const SignalDatabases>());
    EXPECT_FALSE(store.Active());
}

// --- the connection -------------------------------------------------------------------------

std::vector<uint8_t> Records(const std::vector<CanFrame>& frames)
{
    std::vector<uint8_t> bytes(frames.size() * kRecordSize);
    for (size_t i = 0; i < frames.size(); ++i)
        EncodeRecord(frames[i], bytes.data() + i * kRecordSize);
    return bytes;
}

TEST(ConnectionSignals, ReceivedAndSentFramesFillTheStore)
{
    CConnection conn;
    conn.SetDatabases(Databases());
    // Three records in one buffer share the time 5000. They give entries for Speed, Gear and Bit;
    // the sent frame below adds FromFirst, the fourth.
    const auto received = Records({ Frame(256, false, { 20, 0, 0x0F, 0, 0, 0, 0, 0 }),
        Frame(256, false, { 40, 0, 0x00, 0, 0, 0, 0, 0 }), Frame(0x100, true, { 1 }) });
    conn.DecodeReceived(received.data(), int(received.size()), 5000);
    conn.AppendFrameRow(Frame(512, false, { 3, 0 }, true), 6000);

    const SignalStore& store = conn.Signals();
    ASSERT_EQ(store.Entries().size(), 4u);
    const SignalEntry* speed = EntryOf(store, "Speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->count, 2u);
    EXPECT_EQ(speed->physical, 20);
    EXPECT_EQ(speed->minimum, 10);
    EXPECT_EQ(speed->timeUs, 5000);
    EXPECT_FALSE(speed->sent);
    const SignalEntry* sent = EntryOf(store, "FromFirst");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->sent);
    EXPECT_EQ(sent->timeUs, 6000);
    EXPECT_EQ(sent->physical, 3);
    EXPECT_EQ(conn.RecvCount(), 3);

    conn.ClearFrameList();
    EXPECT_TRUE(conn.Signals().Entries().empty());
    conn.SetDatabases(nullptr);
    // Without databases, frames are still counted as received, only not decoded. The count is 3
    // and not 6 because ClearFrameList set it back to zero.
    conn.DecodeReceived(received.data(), int(received.size()), 7000);
    EXPECT_TRUE(conn.Signals().Entries().empty());
    EXPECT_EQ(conn.RecvCount(), 3);
}

// --- files on disk --------------------------------------------------------------------------

TEST(DatabaseFiles, LoadKeepsProblemsAndNoticesAChangeOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bus.dbc"));
    ASSERT_TRUE(WriteFile(path, "BO_ 1 M: 8 X\n?\n"));
    const DatabaseFile file = DatabaseFile::Load(path, DbcEncoding::kAuto);
    EXPECT_EQ(file.error, "");
    ASSERT_TRUE(file.database);
    EXPECT_EQ(file.size, 15);
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0].line, 2u);
    EXPECT_FALSE(file.ChangedOnDisk());

    // 26 bytes against the 15 recorded at Load, so the difference does not rest on timestamps,
    // which two quick writes may share.
    ASSERT_TRUE(WriteFile(path, "BO_ 1 M: 8 X\nBO_ 2 N: 8 X\n")); // another size
    EXPECT_TRUE(file.ChangedOnDisk());
    // ChangedOnDisk compares the disk with the state at Load, so a new read is needed for a fresh
    // baseline.
    const DatabaseFile again = DatabaseFile::Load(path, DbcEncoding::kAuto);
    EXPECT_FALSE(again.ChangedOnDisk());
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(again.ChangedOnDisk());
}

TEST(DatabaseFiles, MissingFileHasAnErrorAndDecodesNothing)
{
    const DatabaseFile missing
        = DatabaseFile::Load(QStringLiteral("/nonexistent/bus.dbc"), DbcEncoding::kGbk);
    EXPECT_NE(missing.error, "");
    EXPECT_FALSE(missing.database);
    EXPECT_EQ(missing.encoding, DbcEncoding::kGbk);
    // The file is still missing, as it was at Load, so nothing has changed.
    EXPECT_FALSE(missing.ChangedOnDisk());
    // An entry without a database may sit in the set: the set still counts as empty and look-ups
    // find nothing.
    const SignalDatabases databases({ missing });
    EXPECT_TRUE(databases.Empty());
    EXPECT_FALSE(databases.Find(1, false));
}

} // namespace
