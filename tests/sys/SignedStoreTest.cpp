/*
 * Exercises the signed key-value store through real files in temporary data folders. The usual
 * path is to open a store on a path, give it a secret, set values and call synchronize, then open
 * a second object on the same path and see what it accepts. Between the two, tests may change the
 * file's bytes, use another secret or put a folder in the way, and they compare the returned
 * values, the validity flag and the captured log text. The secret is set before any value is read
 * or written. The process-wide standard store and the making of the secret file are checked the
 * same way.
 */
#include "sys/SignedStore.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/CapturedLog.h"
#include "support/TempDataRoots.h"

namespace fs = std::filesystem;

namespace
{

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end iterator. A file that cannot be opened reads as an empty
    // string, so a comparison with expected bytes fails rather than throws.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // next line can already open the file and find all the bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SignedStoreTest : public ::testing::Test
{
  protected:
    // Must stay declared before path, whose initializer asks it for the documents folder.
    support::TempDataRoots roots;
    std::string path = roots.documents() + "store.kv";
};

TEST_F(SignedStoreTest, ValuesSurviveAReopenWithTheSameSecret)
{
    {
        // The inner scope ends this object before the file is opened again, so the values read
        // below come from disk and not from memory.
        sys::SignedStore store(path);
        store.setSecret("secret-one");
        store.setInteger("saved", 1);
        store.setInteger("negative", -123456);
        store.setFloat("boat.angle", -2.5f);
        store.setBool("es0.mirrored", true);
        // The length is given because a string built from the bare literal would stop at the NUL
        // after 4 characters; all 15 must come back.
        store.setString("levelName", std::string("Mud \0 and ramps", 15));
        store.setString("empty", "");
        ASSERT_TRUE(store.synchronize());
    }
    sys::SignedStore store(path);
    store.setSecret("secret-one");
    bool valid = false;
    EXPECT_EQ(store.getInteger("saved", &valid), 1);
    EXPECT_TRUE(valid);
    EXPECT_EQ(store.getInteger("negative"), -123456);
    EXPECT_EQ(store.getFloat("boat.angle", &valid), -2.5f);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(store.getBool("es0.mirrored"));
    EXPECT_EQ(store.getString("levelName"), std::string("Mud \0 and ramps", 15));
    // An empty string that was stored is a value, distinct from the nullopt given for a key that
    // was never set.
    EXPECT_EQ(store.getString("empty"), std::string());

    // A snapshot stores bools as integers and reads numbers across kinds.
    EXPECT_TRUE(store.getBool("saved"));
    // The conversion drops the fraction toward zero: -2.5 gives -2, where rounding down would give
    // -3.
    EXPECT_EQ(store.getInteger("boat.angle"), -2);
    EXPECT_EQ(store.getString("saved"), std::nullopt);

    // The flag is still true from the float read above, so the false checked next has to be
    // written by this call.
    EXPECT_EQ(store.getInteger("never.set", &valid), 0);
    EXPECT_FALSE(valid);
    EXPECT_EQ(store.getString("never.set", &valid), std::nullopt);
    EXPECT_FALSE(valid);
}

TEST_F(SignedStoreTest, TamperedOrForeignValuesReadBackInvalid)
{
    {
        sys::SignedStore store(path);
        store.setSecret("secret-one");
        store.setString("levelName", "AAAAAAAA");
        store.setInteger("saved", 7);
        ASSERT_TRUE(store.synchronize());
    }
    std::string bytes = readAll(path);
    // Finds the value by its plain bytes in the file, which works because the store writes strings
    // as they are.
    size_t at = bytes.find("AAAAAAAA");
    ASSERT_NE(at, std::string::npos);
    // Swaps one byte for another, giving AAABAAAA, so the file keeps its size and layout and only
    // the signature can reveal the change.
    bytes[at + 3] = 'B';
    writeAll(path, bytes);

    {
        sys::SignedStore store(path);
        store.setSecret("secret-one");
        // Starts true, so that a call which left the flag alone would be caught.
        bool valid = true;
        EXPECT_EQ(store.getString("levelName", &valid), std::nullopt);
        EXPECT_FALSE(valid);
        // Signatures are kept per entry: the damaged neighbour does not cost this one its
        // validity.
        EXPECT_EQ(store.getInteger("saved", &valid), 7);
        EXPECT_TRUE(valid);

        // Rewriting the store does not bless the tampered value.
        store.setInteger("other", 1);
        // This writes the file again with the tampered entry already loaded. Were every entry
        // signed anew at this point, the altered string would read back as valid in the next
        // block.
        ASSERT_TRUE(store.synchronize());
    }
    {
        sys::SignedStore store(path);
        store.setSecret("secret-one");
        EXPECT_EQ(store.getString("levelName"), std::nullopt);
        EXPECT_EQ(store.getInteger("other"), 1);
    }
    {
        // Another installation's secret trusts nothing of this file.
        sys::SignedStore store(path);
        // The file is unchanged since the last block and "saved" was valid under the first secret,
        // so the refusal comes from the secret alone.
        store.setSecret("secret-two");
        bool valid = true;
        EXPECT_EQ(store.getInteger("saved", &valid), 0);
        EXPECT_FALSE(valid);
    }
}

TEST_F(SignedStoreTest, ASignatureBelongsToItsKey)
{
    // Two entries whose key and value run together the same way ("ab" + "c",
    // "a" + "bc"): moving a signature from one to the other must not verify.
    std::string first = roots.documents() + "first.kv";
    std::string second = roots.documents() + "second.kv";
    {
        sys::SignedStore a(first);
        a.setSecret("s");
        a.setString("ab", "c");
        ASSERT_TRUE(a.synchronize());
        sys::SignedStore b(second);
        // Both stores share one secret; otherwise the grafted signature would fail for that reason
        // and the test would prove nothing about keys.
        b.setSecret("s");
        b.setString("a", "bc");
        ASSERT_TRUE(b.synchronize());
    }
    std::string a = readAll(first);
    std::string b = readAll(second);
    // Same layout size; graft a's signature (the last 32 bytes) onto b.
    ASSERT_EQ(a.size(), b.size());
    // With a single entry in the file, its signature is the tail. Sizes match because both entries
    // hold three bytes of key and value, split 2 + 1 and 1 + 2.
    b.replace(b.size() - 32, 32, a.substr(a.size() - 32));
    writeAll(second, b);
    sys::SignedStore store(second);
    store.setSecret("s");
    EXPECT_EQ(store.getString("a"), std::nullopt);
}

TEST(StandardSignedStore, FollowsTheSettingsFolderAndLeavesAnEndedOneAlone)
{
    // Two games in one process, each on fresh data folders, as tests run them.
    std::string firstConfig;
    {
        support::TempDataRoots roots;
        // Copied out because the folder is removed when roots goes out of scope, and the last
        // check needs its name.
        firstConfig = roots.config();
        sys::SignedStore& store = sys::SignedStore::standard();
        EXPECT_EQ(store.path(), roots.config() + "zandrel/user_defaults.kv");
        store.setSecret("the first secret");
        store.setInteger("runs", 1);
        ASSERT_TRUE(store.synchronize());
    }
    support::TempDataRoots roots;
    // Asked for again after the data folders changed: standard() has to move to the new path and
    // drop the secret and values of the first.
    sys::SignedStore& store = sys::SignedStore::standard();
    EXPECT_EQ(store.path(), roots.config() + "zandrel/user_defaults.kv");
    EXPECT_FALSE(store.hasSecret());
    EXPECT_FALSE(store.contains("runs"));
    store.setSecret("the second secret");
    store.setInteger("runs", 2);
    ASSERT_TRUE(store.synchronize());
    EXPECT_TRUE(fs::exists(roots.config() + "zandrel/user_defaults.kv"));
    // Checks the folder itself, so a late write of the old store, which would have to create it
    // again, shows up here.
    EXPECT_FALSE(fs::exists(firstConfig)) << "the first game's removed folder was written again";
}

// A store file that does not read is moved aside before anything is written
// in its place, and the log says where it went; when it cannot be moved,
// nothing is written over it.
TEST(StandardSignedStore, AFileThatDoesNotReadIsKeptAsideAndTheLogSaysWhere)
{
    const struct
    {
        const char* what;
        // A bare literal ends at its first NUL when it becomes a string, so the second case passes
        // its length, 12, to keep the zeros.
        std::string bytes;
        int namesTaken; // "<path>.unreadable", "<path>.unreadable.2", ... there before
    } cases[] = {
        {"not a store", "garbage", 0},
        {"another format", std::string("ZSKV\x02\0\0\0\0\0\0\0", 12), 0},
        {"cut in its header", "ZSKV\x01\0", 0},
        {"an earlier one kept", "garbage", 1},
        {"every name taken", "garbage", 999},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        support::TempDataRoots roots;
        const std::string path = roots.config() + "zandrel/user_defaults.kv";
        fs::create_directories(roots.config() + "zandrel");
        writeAll(path, c.bytes);
        // The first name has no number and the next ones count from 2, so 999 taken names run from
        // ".unreadable" to ".unreadable.999".
        for (int n = 1; n <= c.namesTaken; ++n)
            writeAll(path + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n)), "taken");
        // The first free name: none taken gives ".unreadable", one taken gives ".unreadable.2".
        // With 999 taken the value is not used, as that case leaves the loop early.
        const std::string aside =
            path + ".unreadable" + (c.namesTaken == 0 ? "" : "." + std::to_string(c.namesTaken + 1));

        // Capturing starts before standard() is called, so that messages logged while the file is
        // opened are not missed.
        support::CapturedLog log;
        sys::SignedStore& store = sys::SignedStore::standard();
        ASSERT_EQ(store.path(), path);
        store.setSecret("s");
        EXPECT_TRUE(store.keys().empty());
        store.setInteger("runs", 1);
        if (c.namesTaken == 999)
        {
            // The unreadable file is still at the store's own path here, so a successful write
            // would destroy the only copy of it.
            EXPECT_FALSE(store.synchronize());
            EXPECT_EQ(readAll(path), c.bytes) << "written over";
            EXPECT_EQ(
                log.count("[ERROR] The signed store file " + path +
                          " is not readable (not a signed store) and cannot be kept aside (File exists); "
                          "the store starts empty and is not written this run.\n"),
                1u)
                << log.text();
            continue;
        }
        EXPECT_EQ(readAll(aside), c.bytes);
        EXPECT_EQ(log.count("[ERROR] The signed store file " + path +
                            " is not readable (not a signed store); it is kept as " + aside +
                            " and the store starts empty.\n"),
                  1u)
            << log.text();
        ASSERT_TRUE(store.synchronize());
        // Checked a second time after the write, since synchronize must leave the kept copy alone
        // too.
        EXPECT_EQ(readAll(aside), c.bytes);
        // A separate object on the same path, so the value is read from the new file and not from
        // the standard store's memory.
        sys::SignedStore again(path);
        again.setSecret("s");
        EXPECT_EQ(again.getInteger("runs"), 1);
    }
}

// A file cut short keeps the entries before the cut; one that is no store at
// all gives an empty store. Either way the log names the file.
TEST_F(SignedStoreTest, DamagedOrMissingFileKeepsWhatReadWholeAndTheLogNamesIt)
{
    std::string whole;
    {
        sys::SignedStore store(path);
        store.setSecret("s");
        store.setInteger("first", 1);
        store.setInteger("second", 2);
        ASSERT_TRUE(store.synchronize());
        whole = readAll(path);
    }
    const std::string cutShort =
        "[ERROR] The signed store file " + path + " is cut short; keeping what was read.\n";
    const struct
    {
        const char* what;
        std::string bytes;
        // The keys expected to survive, in the order keys() returns them.
        std::vector<std::string> keys;
        std::string logged;
    } cases[] = {
        {"cut in its first entry", std::string("ZSKV\x01\0\0\0\x05\0\0\0\x03", 13), {}, cutShort},
        {"cut in its second entry's signature", whole.substr(0, whole.size() - 1), {"first"}, cutShort},
        {"not a store",
         "garbage",
         {},
         "[ERROR] The signed store file " + path + " is not readable (not a signed store); it is kept as " +
             path + ".unreadable and the store starts empty.\n"},
    };
    // The cases share one path. The garbage one expects the plain ".unreadable" name, which is
    // free only because files that are merely cut short are not moved aside.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeAll(path, c.bytes);
        support::CapturedLog log;
        sys::SignedStore store(path);
        store.setSecret("s");
        EXPECT_EQ(store.keys(), c.keys);
        // Compares the whole log, so an extra message fails the test as well as a missing one.
        EXPECT_EQ(log.text(), c.logged);
    }
    sys::SignedStore fresh(roots.documents() + "none/store.kv");
    fresh.setSecret("s");
    EXPECT_TRUE(fresh.keys().empty());
    fresh.setBool("k", true);
    EXPECT_TRUE(fresh.synchronize()) << "creates its folder";
}

TEST_F(SignedStoreTest, AFailedWriteReportsItAndLeavesNoTemporaryFile)
{
    // A folder where the file should be: the final rename cannot succeed.
    fs::create_directories(path);
    sys::SignedStore store(path);
    store.setSecret("s");
    store.setInteger("k", 2);
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(fs::is_directory(path));
    // Counts regular files only, because the folder standing at path is itself an entry of the
    // documents folder.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(roots.documents()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

TEST_F(SignedStoreTest, SecretIsMadeOnceAndOnlyItsOwnerCanReadIt)
{
    std::string secretPath = roots.documents() + "config/zandrel/store.secret";
    std::string secret = sys::SignedStore::loadOrCreateSecret(secretPath);
    ASSERT_GE(secret.size(), 32u);
    struct stat st;
    ASSERT_EQ(stat(secretPath.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(sys::SignedStore::loadOrCreateSecret(secretPath), secret);

    std::string otherPath = roots.documents() + "other.secret";
    EXPECT_NE(sys::SignedStore::loadOrCreateSecret(otherPath), secret) << "every installation has its own";

    // A secret file that others could read is tightened.
    chmod(secretPath.c_str(), 0644);
    // Tightening the mode must not cost the secret, as a new one would invalidate everything
    // signed with the old.
    EXPECT_EQ(sys::SignedStore::loadOrCreateSecret(secretPath), secret);
    ASSERT_EQ(stat(secretPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SignedStoreTest, ASecretThatCannotBeReadIsNotReplaced)
{
    // The secret is reached through a link, which the store does not follow:
    // it cannot read it, and must not put a new secret in its place.
    std::string target = roots.documents() + "real.secret";
    writeAll(target, "the-old-secret\n");
    std::string linked = roots.documents() + "linked.secret";
    fs::create_symlink(target, linked);
    {
        support::CapturedLog log;
        // An empty string is how the caller learns that there is no usable secret.
        EXPECT_EQ(sys::SignedStore::loadOrCreateSecret(linked), "");
        EXPECT_EQ(log.text(), "[ERROR] Could not read the signed store's secret file " + linked +
                                  "; the store is not used this run.\n");
    }
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_EQ(readAll(target), "the-old-secret\n");

    // An empty file holds no secret yet, so one is made.
    std::string empty = roots.documents() + "empty.secret";
    writeAll(empty, "");
    std::string made = sys::SignedStore::loadOrCreateSecret(empty);
    EXPECT_GE(made.size(), 32u);
    // The file ends in a newline that is not part of the returned secret.
    EXPECT_EQ(readAll(empty), made + "\n");

    // One that cannot be written (a folder where its write begins) is none, and the log says where.
    const std::string unwritable = roots.documents() + "unwritable.secret";
    // The inner folder keeps the ".tmp" one from being empty, so a plain remove cannot clear it
    // out of the way.
    fs::create_directories(unwritable + ".tmp/held");
    support::CapturedLog log;
    EXPECT_EQ(sys::SignedStore::loadOrCreateSecret(unwritable), "");
    EXPECT_EQ(log.text(), "[ERROR] Could not store the signed store's secret in " + unwritable + ".\n");
}

} // namespace
