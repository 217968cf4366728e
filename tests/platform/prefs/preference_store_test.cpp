/*
 * Tests the preference store from its in-memory behaviour up to what is left on disk after a save
 * that stops halfway. The file tests share one pattern: save through one store, change or damage
 * the files, then open a new store on the same folder and check its values and its log lines. Two
 * earlier saves give prefs.json and its backup different LEVEL values, so the number read back
 * tells which copy was used. The last tests put a recording layer between the store and the file
 * calls, first to fix the order of a save and then to cut it off at each step.
 */
#include "platform/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/durable_file.h"
#include "platform/core/log.h"

namespace mw {
namespace {

namespace fs = std::filesystem;

// Floats are compared by bit pattern because == says -0.0 equals 0.0 and a NaN differs from
// itself; both would hide or invent a failure in the round-trip test.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// The parent folder is made first because some tests place a file before a store has made the data
// folder. The stream is a temporary, so it is closed when the statement ends and the next reader
// sees the whole text.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the store's error lines whatever they say. Used beside a count of one exact message, it
// proves that message was the only one.
std::size_t ErrorLines(const LogCapture& cap) {
    return cap.Count(LogLevel::Error, "PreferenceStore : ");
}

// A fresh folder per test under the system temp folder; the data folder inside it does not exist yet.
class PreferenceStoreFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders; the remove_all below clears what an earlier run with the same id may
        // have left.
        _root = fs::temp_directory_path() / ("mw_prefs_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(_root);
        fs::create_directories(_root);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed clean-up through ec instead of throwing out of
        // TearDown.
        fs::remove_all(_root, ec);
    }

    fs::path Folder() const { return _root / "data"; }
    fs::path File() const { return Folder() / "prefs.json"; }
    fs::path Backup() const { return Folder() / "prefs.json.bak"; }

    // prefs.json holds LEVEL=2 and its backup LEVEL=1, as two ordinary saves leave them.
    void SaveTwoGenerations() {
        PreferenceStore store(Folder());
        store.SetInt("LEVEL", 1);
        // A failed ASSERT leaves only this helper; the calling test would still go on.
        ASSERT_TRUE(store.Flush());
        // The first save finds no file to back up. This second one turns the LEVEL=1 file into the
        // backup before LEVEL=2 takes its place.
        store.SetInt("LEVEL", 2);
        ASSERT_TRUE(store.Flush());
    }

    fs::path _root;
};

TEST(PreferenceStoreMemory, ValuesKeepTheirTypeAndOtherTypesAnswerTheDefault) {
    LogCapture cap;
    // An empty folder path makes a store without a file: its FilePath() is empty and Flush() still
    // answers true with nothing logged, as the end of this test checks.
    PreferenceStore store({});
    store.SetInt("i", 7);
    store.SetFloat("f", 0.25f);
    store.SetString("s", "hi");

    EXPECT_EQ(store.GetInt("i"), 7);
    EXPECT_EQ(store.GetFloat("f"), 0.25f);
    EXPECT_EQ(store.GetString("s"), "hi");
    EXPECT_EQ(store.GetInt("missing", 5), 5);
    EXPECT_EQ(store.GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("missing", "d"), "d");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetString("missing"), "");

    // No conversion between types: an int key read as a float is not 7.0.
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetString("f", "d"), "d");

    // A key holds one value of one type, so setting it as text drops the int; it does not keep one
    // value per type.
    store.SetString("i", "now text");
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i"), "now text");

    EXPECT_TRUE(store.FilePath().empty());
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(cap.Lines().empty());
}

TEST(PreferenceStoreMemory, HasDeleteAndDeleteAll) {
    PreferenceStore store({});
    store.SetInt("a", 1);
    store.SetString("b", "x");
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));

    store.DeleteKey("a");
    // Deleting a key that is not there is allowed and leaves the others alone.
    store.DeleteKey("c");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", 9), 9);
    EXPECT_TRUE(store.HasKey("b"));

    store.SetFloat("c", 1.0f);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
}

TEST(PreferenceStoreMemory, TheRevisionMovesOnEveryChangeAndOnlyThen) {
    // Readers that poll every step skip the store while its revision stands still.
    PreferenceStore store({});
    store.SetInt("a", 1);
    store.SetFloat("f", 0.0f);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in order on one store and depend on what the earlier ones left: "a" goes from
    // 1 to 2 to the text "2" and is then deleted, so "deleting all" still has "f" to remove and
    // the last case has nothing. -0 over 0 must count as a change although the two compare equal
    // with ==.
    const std::vector<Case> cases = {
        {"the same int again", [&] { store.SetInt("a", 1); }, false},
        {"a new int", [&] { store.SetInt("a", 2); }, true},
        {"the same key as another type", [&] { store.SetString("a", "2"); }, true},
        {"-0 over 0", [&] { store.SetFloat("f", -0.0f); }, true},
        {"deleting a missing key", [&] { store.DeleteKey("none"); }, false},
        {"deleting a key", [&] { store.DeleteKey("a"); }, true},
        {"deleting all", [&] { store.DeleteAll(); }, true},
        {"deleting all of nothing", [&] { store.DeleteAll(); }, false},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = store.Revision();
        c.change();
        EXPECT_EQ(store.Revision() != before, c.moves) << c.what;
    }
}

TEST(PreferenceStoreMemory, AStoreMadeWhereAnotherWasDoesNotPassForIt) {
    // Readers keep (store address, revision): a new store in the old one's place, changed as often,
    // must still read as changed.
    std::optional<PreferenceStore> store(std::in_place, std::filesystem::path{});
    store->SetInt("cannon_mode", 1);
    const PreferenceStore* where = &*store;
    const std::uint64_t seen = store->Revision();
    // An optional keeps its value inside itself, so emplace destroys the first store and builds
    // the second at the same address. Both get exactly one SetInt, so a revision that counted from
    // zero in each store would give the same number twice.
    store.emplace(std::filesystem::path{});
    store->SetInt("cannon_mode", 0);
    ASSERT_EQ(&*store, where);
    EXPECT_NE(store->Revision(), seen);
}

TEST_F(PreferenceStoreFiles, EveryValueSurvivesASecondInstanceExactly) {
    // These are the floats a text format loses most easily: 0.1 needs enough digits, -0.0 its
    // sign, the smallest denormal its last bit. JSON has no number for the infinities or NaN, and
    // the last entry is a NaN with extra payload bits that must come back too.
    const std::vector<float> floats = {0.5f,
                                       0.1f,
                                       -0.0f,
                                       3.14159265f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::bit_cast<float>(0x7fc00123u)};
    const std::vector<std::int32_t> ints = {0, -1, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()};
    const std::vector<std::string> strings = {"", "x", "quote \" back\\slash\nnewline",
                                              "\xc3\xa9t\xc3\xa9 \xe2\x98\x85"};
    {
        PreferenceStore store(Folder());
        for (std::size_t i = 0; i < floats.size(); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < ints.size(); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < strings.size(); ++i) store.SetString("s" + std::to_string(i), strings[i]);
        store.SetInt("LEVEL_ID", 3);
        EXPECT_FALSE(fs::exists(Folder())) << "the folder is made by the first write";
        ASSERT_TRUE(store.Flush());
    }
    LogCapture cap;
    PreferenceStore store(Folder());
    // The default 7 is not among the saved floats or ints, so a lost key shows up as a mismatch.
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(Bits(store.GetFloat("f" + std::to_string(i), 7.0f)), Bits(floats[i])) << "float " << i;
    for (std::size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store.GetInt("i" + std::to_string(i), 7), ints[i]);
    for (std::size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(store.GetString("s" + std::to_string(i)), strings[i]);
    EXPECT_TRUE(cap.Lines().empty());

    // The file keeps each value's type, and a good write leaves no temporary file behind.
    const auto doc = nlohmann::json::parse(ReadText(File()));
    EXPECT_EQ(doc["version"], 1);
    // Each value is stored as an object with one member, whose name gives the type: i, f or s.
    // That lets a whole float such as 2 stay apart from an int 2.
    EXPECT_EQ(doc["values"]["LEVEL_ID"], nlohmann::json({{"i", 3}}));
    EXPECT_EQ(doc["values"]["f0"], nlohmann::json({{"f", 0.5}}));
    EXPECT_EQ(doc["values"]["s1"], nlohmann::json({{"s", "x"}}));
    for (const auto& entry : fs::directory_iterator(Folder()))
        EXPECT_TRUE(entry.path() == File() || entry.path() == Backup()) << entry.path();
}

TEST_F(PreferenceStoreFiles, AStrayTemporaryFileFromACrashedWriteChangesNothing) {
    {
        PreferenceStore store(Folder());
        store.SetInt("LEVEL", 4);
        ASSERT_TRUE(store.Flush());
    }
    // The stray file holds a complete LEVEL of 5 and a COINS cut off before its number. Loading
    // must still give 4, without picking values out of the temporary file.
    const std::string newer = R"({"version":1,"values":{"LEVEL":{"i":5},"COINS":{"i":)";
    WriteText(Folder() / "prefs.json.tmp", newer);
    WriteText(Folder() / "prefs.json.bak.tmp", "{\"vers");

    LogCapture cap;
    {
        PreferenceStore store(Folder());
        EXPECT_EQ(store.GetInt("LEVEL"), 4);
        EXPECT_FALSE(store.HasKey("COINS"));
        EXPECT_TRUE(cap.Lines().empty());
        // The next save uses the same temporary names, so it has to get past the leftovers as
        // well.
        store.SetInt("LEVEL", 6);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(PreferenceStore(Folder()).GetInt("LEVEL"), 6);
}

TEST_F(PreferenceStoreFiles, ACorruptFileIsRestoredFromThePreviousCopy) {
    // Text that parses is not enough: the last case is valid JSON with a LEVEL of 9, but without a
    // version it counts as corrupt, and the test expects 1 from the backup.
    const struct {
        const char* name;
        std::optional<std::string> text;  // none: cut the good file in half
    } cases[] = {
        {"truncated", std::nullopt},
        {"empty", ""},
        {"not json", "garbage\x01"},
        {"array", "[1,2,3]"},
        {"values not an object", R"({"version":1,"values":[]})"},
        {"no version", R"({"values":{"LEVEL":{"i":9}}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        SaveTwoGenerations();
        const std::string good = ReadText(File());
        WriteText(File(), c.text ? *c.text : good.substr(0, good.size() / 2));

        {
            LogCapture cap;
            PreferenceStore store(Folder());
            EXPECT_EQ(store.GetInt("LEVEL"), 1);
            EXPECT_EQ(cap.Count(LogLevel::Error, "PreferenceStore : " + File().string() +
                                                     " is corrupt, restored the previous copy"),
                      1u);
            EXPECT_EQ(ErrorLines(cap), 1u);
            // Restoring rewrites prefs.json without letting the bad file become the backup.
            ASSERT_TRUE(store.Flush());
        }
        {
            LogCapture cap;
            EXPECT_EQ(PreferenceStore(Folder()).GetInt("LEVEL"), 1);
            EXPECT_TRUE(cap.Lines().empty());
        }
        // Damaging prefs.json again forces this load through the backup, which shows what the
        // flush after the restore left there.
        WriteText(File(), "{");
        EXPECT_EQ(PreferenceStore(Folder()).GetInt("LEVEL"), 1) << "the backup must still be the good copy";
    }
}

TEST_F(PreferenceStoreFiles, WithNoGoodCopyItStartsEmptyAndSavesAgain) {
    const struct {
        const char* name;
        std::optional<std::string> backup;  // none: no backup file
    } cases[] = {{"no backup", std::nullopt}, {"corrupt backup", "{\"version\":1,"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        // The text stops before LEVEL's number, so there is no whole value to recover and the
        // store has to start empty.
        WriteText(File(), "{\"version\":1,\"values\":{\"LEVEL\":{\"i\":");
        if (c.backup) WriteText(Backup(), *c.backup);
        {
            LogCapture cap;
            PreferenceStore store(Folder());
            EXPECT_FALSE(store.HasKey("LEVEL"));
            EXPECT_EQ(cap.Count(LogLevel::Error, "PreferenceStore : " + File().string() +
                                                     " is corrupt, no good copy, starting empty"),
                      1u);
            EXPECT_EQ(ErrorLines(cap), 1u);
            store.SetInt("LEVEL", 2);
            ASSERT_TRUE(store.Flush());
        }
        LogCapture cap;
        EXPECT_EQ(PreferenceStore(Folder()).GetInt("LEVEL"), 2);
        EXPECT_TRUE(cap.Lines().empty());
    }
}

TEST_F(PreferenceStoreFiles, ValuesOfTheWrongShapeAreSkippedOneLineEach) {
    // Some entries fail on range: 3000000000 is above the int32 maximum of 2147483647, and 1e300
    // is above the largest float, about 3.4e38. Others fail on shape, such as "two" with two type
    // members. "whole" is good, because a JSON integer is accepted where a float is expected.
    WriteText(File(), R"({"version":1,"values":{
        "keep":{"i":3}, "name":{"s":"x"}, "whole":{"f":2},
        "bare":5, "text_int":{"i":"x"}, "unknown":{"q":1}, "two":{"i":1,"s":"x"},
        "too_big":{"i":3000000000}, "too_small":{"i":-3000000000}, "half":{"i":2.5},
        "huge_float":{"f":1e300}, "bad_bits":{"f":"0xzz"}, "num_string":{"s":3}, "null":null}})");
    const std::vector<std::string> bad = {"bare",     "text_int",   "unknown", "two",
                                          "too_big",  "too_small",  "half",    "huge_float",
                                          "bad_bits", "num_string", "null"};
    LogCapture cap;
    PreferenceStore store(Folder());
    EXPECT_EQ(store.GetInt("keep"), 3);
    EXPECT_EQ(store.GetString("name"), "x");
    EXPECT_EQ(store.GetFloat("whole"), 2.0f);
    // The key is searched with its quotes so that it cannot match part of a longer word. One line
    // for each key and a total equal to the list leave no room for other errors.
    for (const std::string& key : bad) {
        EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_EQ(cap.Count(LogLevel::Error, "\"" + key + "\""), 1u) << key;
    }
    EXPECT_EQ(ErrorLines(cap), bad.size());
    // Bad entries do not make the file corrupt: the good values beside them stay in use.
    EXPECT_FALSE(cap.Contains("corrupt"));
}

TEST_F(PreferenceStoreFiles, AnUnwritableFolderLogsOnceAndKeepsTheValues) {
    // A regular file in the middle of the path makes creating the folder fail even for root, which
    // permission bits would not.
    const fs::path blocker = _root / "blocker";
    WriteText(blocker, "a regular file where a folder should be");
    const fs::path folder = blocker / "data";

    LogCapture cap;
    PreferenceStore store(folder);
    store.SetInt("LEVEL", 8);
    EXPECT_FALSE(store.Flush());
    store.SetString("name", "x");
    EXPECT_FALSE(store.Flush());
    // 3600 frames at 60 a second are one minute of store time, enough for the auto-save to come
    // due with changes still unsaved. However often it tries, the log must keep its single line.
    for (int frame = 0; frame < 60 * 60; ++frame) store.Tick(frame / 60.0);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(ErrorLines(cap), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Error, "PreferenceStore : cannot save"), 1u);
    EXPECT_EQ(store.GetInt("LEVEL"), 8);
    EXPECT_EQ(store.GetString("name"), "x");

    // Once the folder can be made, the values kept in memory reach the disk.
    fs::remove(blocker);
    // Nothing was set since the last failed flush, so this save works only if a failure leaves the
    // changes marked as unsaved.
    EXPECT_TRUE(store.Flush());
    PreferenceStore reloaded(folder);
    EXPECT_EQ(reloaded.GetInt("LEVEL"), 8);
    EXPECT_EQ(reloaded.GetString("name"), "x");
    EXPECT_EQ(ErrorLines(cap), 1u);
}

TEST_F(PreferenceStoreFiles, TickWritesWithinTwoSecondsOfTheFirstChange) {
    PreferenceStore store(Folder());
    constexpr double kFrame = 1.0 / 60.0;
    double now = 100.0;
    // Runs frames until prefs.json appears or `seconds` pass; answers the time it appeared.
    const auto runUntilWritten = [&](double seconds, bool changeEveryFrame) -> std::optional<double> {
        const double end = now + seconds;
        // The clock is shared by the runs, so each one carries on where the last ended. The time
        // is returned before the loop advances it, so it is the time passed to the Tick that wrote
        // the file.
        for (int frame = 0; now < end; ++frame, now += kFrame) {
            if (changeEveryFrame) store.SetInt("frame", frame);
            store.Tick(now);
            if (fs::exists(File())) return now;
        }
        return std::nullopt;
    };

    EXPECT_FALSE(runUntilWritten(5.0, false)) << "nothing changed, nothing to write";

    // Changes every frame must not keep pushing the write back.
    const double changedAt = now;
    // The first change falls on the first frame, at changedAt. If every later change restarted the
    // delay, the three seconds would pass without a file.
    const auto written = runUntilWritten(3.0, true);
    ASSERT_TRUE(written);
    EXPECT_GE(*written - changedAt, PreferenceStore::kAutoSaveDelay);
    EXPECT_LE(*written - changedAt, 2.0);

    // Once saved, frames without changes write nothing, however long they run.
    store.Flush();
    // With the file gone, any further write would show itself by bringing it back.
    fs::remove(File());
    EXPECT_FALSE(runUntilWritten(30.0, false));

    store.SetInt("LEVEL", 3);
    const double changedAgainAt = now;
    // prefs.json is still missing here, so this save must also work with no current file to turn
    // into a backup.
    const auto again = runUntilWritten(3.0, false);
    ASSERT_TRUE(again);
    EXPECT_LE(*again - changedAgainAt, 2.0);
    EXPECT_EQ(PreferenceStore(Folder()).GetInt("LEVEL"), 3);
}

// Sets an environment variable (or clears it with nullopt) for the life of the guard.
class EnvGuard {
  public:
    EnvGuard(const char* name, std::optional<std::string> value) : _name(name) {
        // The old value is copied into a string before the change, because setenv may invalidate
        // the pointer getenv returned. The name is kept only as a pointer, so it must outlive the
        // guard, as the literals used here do.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that was not set before is removed again, not left as an empty string.
    ~EnvGuard() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(PreferenceStoreFolder, DefaultDataFolderFollowsTheEnvironment) {
    // Only an absolute XDG_DATA_HOME is used; unset, empty or relative, it gives way to
    // .local/share under HOME. With neither variable the answer is an empty path, which a store
    // takes as memory only.
    const struct {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    } cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/marbleway"},
        {std::nullopt, "/home/p", "/home/p/.local/share/marbleway"},
        {"", "/home/p", "/home/p/.local/share/marbleway"},
        {"relative/data", "/home/p", "/home/p/.local/share/marbleway"},
        {std::nullopt, std::nullopt, fs::path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        EnvGuard xdg("XDG_DATA_HOME", c.xdg);
        EnvGuard home("HOME", c.home);
        EXPECT_EQ(DefaultDataFolder("marbleway"), c.expected);
    }
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// Finds the damaged files that were set aside. The match is on the start of the name, so
// "prefs.json.corrupt-" does not also pick up "prefs.json.bak.corrupt-". The folder must exist, or
// the iterator throws.
std::vector<fs::path> Aside(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
}

TEST_F(PreferenceStoreFiles, AnyReadFailureTriesThePreviousCopyAndKeepsTheDamagedFileAside) {
    // The first case makes the read itself fail, while the second reads well but does not parse;
    // both must end in the same restore. The folder has a child, so it cannot be cleared by a
    // plain remove of an empty folder.
    const struct {
        const char* name;
        void (*damage)(const fs::path& file);
    } cases[] = {
        {"a folder in its place", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
        {"garbled", [](const fs::path& f) { WriteText(f, "\x01\x02garbage"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        SaveTwoGenerations();
        // The good file goes first, because a folder cannot be created under a name that is taken.
        fs::remove(File());
        c.damage(File());
        {
            LogCapture cap;
            PreferenceStore store(Folder());
            EXPECT_EQ(store.GetInt("LEVEL"), 1);
            EXPECT_EQ(cap.Count(LogLevel::Error, "is corrupt, restored the previous copy"), 1u);
            // The note on the kept file belongs to the same line as the restore message: each text
            // is found once, yet there is one error line in all.
            EXPECT_EQ(cap.Count(LogLevel::Error, "kept the damaged file as prefs.json.corrupt-"), 1u);
            EXPECT_EQ(ErrorLines(cap), 1u);
            ASSERT_TRUE(store.Flush());
        }
        EXPECT_EQ(Aside(Folder(), "prefs.json.corrupt-").size(), 1u);
        EXPECT_EQ(PreferenceStore(Folder()).GetInt("LEVEL"), 1);
    }
}

TEST_F(PreferenceStoreFiles, WhenBothCopiesAreDamagedTheReadableValuesAreRecoveredAndBothKept) {
    // Cut short in the middle of the last value, as a full disk leaves a file.
    const std::string primary =
        R"({"values": {"Currency": {"i": 450}, "LEVEL_ID": {"i": 12}, "skin": {"s": "re)";
    const std::string backup =
        R"({"values": {"Currency": {"i": 300}, "LEVEL_ID": {"i": 11}, "allow_haptics": {"i": 0}, "x)";
    WriteText(File(), primary);
    WriteText(Backup(), backup);
    {
        LogCapture cap;
        PreferenceStore store(Folder());
        EXPECT_EQ(store.GetInt("Currency"), 450);  // the newer file wins
        EXPECT_EQ(store.GetInt("LEVEL_ID"), 12);
        EXPECT_EQ(store.GetInt("allow_haptics", 1), 0);
        EXPECT_FALSE(store.HasKey("skin"));
        // The count adds up both files: two whole values in the first (450 and 12) and three in
        // the backup (300, 11 and 0). They merge into three keys, since Currency and LEVEL_ID are
        // in both.
        EXPECT_EQ(cap.Count(LogLevel::Error, "recovered 5 values from the damaged file"), 1u);
        EXPECT_EQ(ErrorLines(cap), 1u);
        // Two saves would have replaced both copies before.
        ASSERT_TRUE(store.Flush());
        store.SetInt("LEVEL_ID", 13);
        ASSERT_TRUE(store.Flush());
    }
    const auto kept = Aside(Folder(), "prefs.json.corrupt-");
    const auto keptBackup = Aside(Folder(), "prefs.json.bak.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(keptBackup.size(), 1u);
    // The files set aside must hold the damaged text byte for byte, even after two more saves.
    EXPECT_EQ(ReadText(kept[0]), primary);
    EXPECT_EQ(ReadText(keptBackup[0]), backup);
    EXPECT_EQ(PreferenceStore(Folder()).GetInt("LEVEL_ID"), 13);
}

// Records every file call by name and file; from `stopAt` on, every call does nothing and fails, as if
// the power went at that instant.
class TracingOps : public FileOps {
  public:
    std::vector<std::string> calls;
    // Index of the first call to fail, counted from 0; -1 lets every call through.
    int stopAt = -1;

    // Reads are neither recorded nor stopped, so loading the store works at any stopAt and the
    // list holds only the steps that change files.
    ReadStatus ReadAll(const fs::path& f, std::string& text, std::string& why) override {
        return FileOps::ReadAll(f, text, why);
    }
    int Create(const fs::path& f, std::string& why) override {
        // -1 stands for no descriptor, the failed answer of a create.
        return Note("create " + Name(f)) ? FileOps::Create(f, why) : -1;
    }
    bool Write(int fd, std::string_view d, std::string& why) override {
        // The && skips the real call once Note refuses, so a stopped step leaves the disk
        // untouched.
        return Note("write") && FileOps::Write(fd, d, why);
    }
    bool Sync(int fd, std::string& why) override { return Note("sync") && FileOps::Sync(fd, why); }
    bool Close(int fd, std::string& why) override {
        // A descriptor is closed even when the process dies.
        if (!Note("close")) return FileOps::Close(fd, why) && false;
        return FileOps::Close(fd, why);
    }
    bool Rename(const fs::path& a, const fs::path& b, std::string& why) override {
        return Note("rename " + Name(a) + " " + Name(b)) && FileOps::Rename(a, b, why);
    }
    bool Link(const fs::path& a, const fs::path& b, std::string& why) override {
        return Note("link " + Name(a) + " " + Name(b)) && FileOps::Link(a, b, why);
    }
    void Remove(const fs::path& f) override {
        if (Note("remove " + Name(f))) FileOps::Remove(f);
    }
    bool SyncFolder(const fs::path& f, std::string& why) override {
        return Note("sync folder") && FileOps::SyncFolder(f, why);
    }
    bool CreateFolders(const fs::path& f, std::string& why) override {
        return Note("create folders") && FileOps::CreateFolders(f, why);
    }

  private:
    static std::string Name(const fs::path& f) { return f.filename().string(); }
    bool Note(std::string call) {
        // A refused call is not added, so the size stays at stopAt and every later call is refused
        // too. With stopAt 3, calls 0 to 2 run and nothing after them does.
        if (stopAt >= 0 && static_cast<int>(calls.size()) >= stopAt) return false;
        calls.push_back(std::move(call));
        return true;
    }
};

TEST_F(PreferenceStoreFiles, SavesInTheOrderThatSurvivesAPowerCut) {
    SaveTwoGenerations();
    TracingOps ops;
    // The store keeps using ops for its saves, so ops is declared first and is destroyed after it.
    PreferenceStore store(Folder(), &ops);
    store.SetInt("LEVEL", 3);
    // The backup is made with a link and not by renaming prefs.json, so that name is present
    // throughout the save. The old prefs.json.bak.tmp is removed beforehand because a link cannot
    // be made over an existing name.
    ASSERT_TRUE(store.Flush());
    // The new data is on the disk before any name points at it, the backup is replaced by a rename of a
    // second name for the current file, and the folder is synced once the names are final.
    EXPECT_EQ(ops.calls,
              (std::vector<std::string>{"create folders", "create prefs.json.tmp", "write", "sync", "close",
                                        "remove prefs.json.bak.tmp", "link prefs.json prefs.json.bak.tmp",
                                        "rename prefs.json.bak.tmp prefs.json.bak",
                                        "rename prefs.json.tmp prefs.json", "sync folder"}));
}

TEST_F(PreferenceStoreFiles, APowerCutAtAnyStepOfASaveLeavesTheOldOrTheNewValues) {
    // This is the number of calls listed in the test above and must change with it. Stop 0 refuses
    // the first call; stop 10 refuses none, so that round must end with the new value.
    const int steps = 10;
    for (int stop = 0; stop <= steps; ++stop) {
        SCOPED_TRACE("stopped before call " + std::to_string(stop));
        fs::remove_all(Folder());
        SaveTwoGenerations();
        {
            TracingOps ops;
            ops.stopAt = stop;
            PreferenceStore store(Folder(), &ops);
            store.SetInt("LEVEL", 3);
            // The result is ignored on purpose: most rounds are meant to fail here, and only what
            // is left on disk counts.
            store.Flush();
        }
        LogCapture cap;
        const int level = PreferenceStore(Folder()).GetInt("LEVEL");
        // The rename onto prefs.json is call 8, counted from 0. A stop at 8 or earlier leaves
        // LEVEL at 2; from 9 on the new file has its name and LEVEL is 3.
        EXPECT_TRUE(level == 2 || level == 3) << level;
        if (stop == steps) {
            EXPECT_EQ(level, 3);
        }
        // A save cut short must not look like damage: the next load finds a whole prefs.json and
        // logs no error.
        EXPECT_EQ(ErrorLines(cap), 0u);
    }
}

}  // namespace
}  // namespace mw
