// The rmscan program against the private test server: both modes, the password rule, every
// failure with the database untouched, exact storage of awkward texts, and the address rule.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/delaying_proxy.h"
#include "fixtures/silent_server.h"
#include "support/db_admin.h"

#include "platform/machine.h"
#include "rmscan/rmscan_db_fixture.h"
#include "rmscan/scanner.h"

using namespace rmscan_test;
using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {

TEST_F(RmscanDb, AllFieldsWritesEveryColumnOfTheRowWithTheFilesAddress) {
    const std::string media = Media("news/clip.rm", FullFile());
    const std::string address = std::string(kVirtual) + "/news/clip.rm";
    AddRow(address);
    AddRow(address + ".other");
    const Rows before = Snapshot();

    ASSERT_EQ(RunAll(media), 0);

    const Rows after = Query(
        "SELECT r_Duration, r_Downloadable, r_Broadcast, r_PerfectPlay, r_Recordable, "
        "r_SureStream, r_MaxBitRate, r_AudioMaxBitRate, r_VideoMaxBitRate, rtitle, rAuthor, "
        "rCopyright, rDescription, rfilename FROM media WHERE rplayback = '" +
        address + "'");
    ASSERT_EQ(after.size(), 1u);
    const std::vector<Cell> want = {
        "123456",     "Y",      "N",     "N",      "Y",
        "Y",          "269100", "44100", "225000", "He said \"hi\" \\ it's a back\\slash",
        "Author",
        std::nullopt,  // an empty copyright becomes NULL
        "Comment",    "kept"};
    EXPECT_EQ(after[0], want);
    EXPECT_EQ(Snapshot()[1], before[1]);  // the other row is untouched
}

TEST_F(RmscanDb, NumbersAtAndAbove2To31AreStoredAsSigned32Bit) {
    const std::string media =
        Media("big.rm", FileHeader() + Prop(0x80000001u, 0) + Mdpr(0x80000000u, "Audio Stream") +
                            Mdpr(0x90000000u, "Video Stream"));
    const std::string address = std::string(kVirtual) + "/big.rm";
    AddRow(address);
    ASSERT_EQ(RunAll(media), 0);
    EXPECT_EQ(Column("r_Duration", address), "-2147483647");
    EXPECT_EQ(Column("r_AudioMaxBitRate", address), "-2147483648");
    EXPECT_EQ(Column("r_VideoMaxBitRate", address), "-1879048192");
    EXPECT_EQ(Column("r_MaxBitRate", address), "268435456");  // sum modulo 2^32
    EXPECT_EQ(Column("r_SureStream", address), "N");
    EXPECT_EQ(Column("rtitle", address), std::nullopt);  // no content description

    ASSERT_EQ(RunOne(media, "duration", "rExtraField1"), 0);
    EXPECT_EQ(Column("rExtraField1", address), "-2147483647");
}

struct OneFieldCase {
    const char* keyword;
    const char* column;
    Cell stored;
};

class RmscanOneField : public RmscanDb, public ::testing::WithParamInterface<OneFieldCase> {};

TEST_P(RmscanOneField, WritesTheKeywordsValueIntoTheNamedColumnOnly) {
    const OneFieldCase& c = GetParam();
    const std::string media = Media("a/b/clip.rm", FullFile());
    const std::string address = std::string(kVirtual) + "/a/b/clip.rm";
    AddRow(address);
    Rows want = Snapshot();

    ASSERT_EQ(RunOne(media, c.keyword, c.column), 0);

    EXPECT_EQ(Column(c.column, address), c.stored);
    // Every other column keeps its value.
    const Rows after = Snapshot();
    ASSERT_EQ(after.size(), 1u);
    const Rows index = Query(
        "SELECT ORDINAL_POSITION FROM information_schema.COLUMNS WHERE "
        "TABLE_SCHEMA = '" +
        db_name_ + "' AND TABLE_NAME = 'media' AND COLUMN_NAME = '" + c.column + "'");
    ASSERT_EQ(index.size(), 1u);
    want[0][std::stoul(*index[0][0]) - 1] = c.stored;
    EXPECT_EQ(after, want);
}

INSTANTIATE_TEST_SUITE_P(Keywords, RmscanOneField,
                         ::testing::Values(OneFieldCase{"title", "rtitle",
                                                        "He said \"hi\" \\ it's a back\\slash"},
                                           OneFieldCase{"AUTHOR", "rExtraField1", "Author"},
                                           OneFieldCase{"Copyright", "rCopyright", std::nullopt},
                                           OneFieldCase{"DESC", "rSubject", "Comment"},
                                           OneFieldCase{"duration", "r_Duration", "123456"},
                                           OneFieldCase{"DuRaTiOn", "rExtraField1", "123456"},
                                           OneFieldCase{"maxbitrate", "r_MaxBitRate", "269100"},
                                           OneFieldCase{"Download", "r_Downloadable", "Y"},
                                           OneFieldCase{"broadcast", "rExtraField1", "N"},
                                           OneFieldCase{"PERFECT", "r_PerfectPlay", "N"},
                                           OneFieldCase{"record", "r_Recordable", "Y"},
                                           OneFieldCase{"audiomax", "r_AudioMaxBitRate", "44100"},
                                           OneFieldCase{"VideoMax", "rlocation", "225000"}),
                         [](const auto& info) {
                             return std::string(info.param.keyword) + "_into_" + info.param.column;
                         });

TEST_F(RmscanDb, NullPasswordInAnyCaseConnectsWithoutOne) {
    const std::string media = Media("clip.rm", FullFile());
    const std::string address = std::string(kVirtual) + "/clip.rm";
    AddRow(address);
    for (const char* word : {"null", "NULL", "Null", "nULl"}) {
        Exec("UPDATE media SET r_Duration = 1");
        EXPECT_EQ(RunAll(media, word), 0) << word;
        EXPECT_EQ(Column("r_Duration", address), "123456") << word;
    }
}

TEST_F(RmscanDb, AnyOtherPasswordReachesTheServerUnchanged) {
    const std::string user = "rmsu_" + suffix_.substr(0, 10);
    Exec("DROP USER IF EXISTS '" + user + "'@'localhost'");
    Exec("CREATE USER '" + user + "'@'localhost' IDENTIFIED BY 'Secret'");
    Exec("GRANT ALL ON " + db_name_ + ".* TO '" + user + "'@'localhost'");
    const std::string media = Media("clip.rm", FullFile());
    const std::string address = std::string(kVirtual) + "/clip.rm";
    AddRow(address);
    const Rows before = Snapshot();

    EXPECT_EQ(Run({media, user, "secret", db_name_, "media"}), kFailed);
    EXPECT_EQ(Run({media, user, "null", db_name_, "media"}), kFailed);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Run({media, user, "Secret", db_name_, "media"}), 0);
    EXPECT_EQ(Column("r_Duration", address), "123456");
    Exec("DROP USER '" + user + "'@'localhost'");
}

// An unknown keyword is reported with its own code before anything is read or connected.
TEST_F(RmscanDb, UnknownKeywordIsReportedBeforeAnyConnection) {
    static std::vector<int> reported;
    rm_set_error_hook([](int code) { reported.push_back(code); });
    const std::string media = Media("clip.rm", FullFile());
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(cgi_);
    // A database that does not exist: a connection would fail as well, but no code is reported.
    const int result =
        rmscan::update_one_field(media, "root", "null", "Comment", "no_such_db", "media", "rtitle");
    std::filesystem::current_path(cwd);
    rm_set_error_hook(nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(reported, std::vector<int>{RM_ERROR_BAD_KEYWORD});
}

TEST_F(RmscanDb, TableNameIsAQuotedIdentifier) {
    const std::string table = "my `media` table";
    Exec("CREATE TABLE `my ``media`` table` " + kMediaTable);
    const std::string media = Media("clip.rm", FullFile());
    const std::string address = std::string(kVirtual) + "/clip.rm";
    Exec("INSERT INTO `my ``media`` table` (rplayback) VALUES ('" + address + "')");
    ASSERT_EQ(RunAll(media, "null", table), 0);
    EXPECT_EQ(Column("rAuthor", address, "my ``media`` table"), "Author");
}

// There is no transaction: the updates before a failing one stay.
TEST_F(RmscanDb, FailingAuthorUpdateKeepsTheEarlierUpdates) {
    Exec("CREATE TABLE noauthor " + kMediaTable);
    Exec("ALTER TABLE noauthor DROP COLUMN rAuthor");
    const std::string media = Media("clip.rm", FullFile());
    const std::string address = std::string(kVirtual) + "/clip.rm";
    Exec("INSERT INTO noauthor (rplayback, rtitle, rCopyright) VALUES ('" + address +
         "', 'old', 'old copyright')");
    EXPECT_EQ(RunAll(media, "null", "noauthor"), kFailed);
    EXPECT_EQ(Column("r_Duration", address, "noauthor"), "123456");
    EXPECT_EQ(Column("r_SureStream", address, "noauthor"), "Y");
    EXPECT_EQ(Column("rtitle", address, "noauthor"), "He said \"hi\" \\ it's a back\\slash");
    EXPECT_EQ(Column("rCopyright", address, "noauthor"), "old copyright");
}

// A title in the system's 8-bit code page (0xE9 is "é") reaches the server as that character:
// byte for byte in a latin1 column, converted in a utf8mb4 one, and the updates after it run.
TEST_F(RmscanDb, EightBitTitleIsStoredAsTheSameCharacterInEitherColumn) {
    const std::string title = "Caf\xE9 cr\xE8me";
    const std::string media =
        Media("clip.rm", FileHeader() + Prop(5, 0) + Cont(title, "Author", "", "Comment"));
    const std::string address = std::string(kVirtual) + "/clip.rm";
    struct Case {
        const char* charset;
        const char* stored;  // the column's bytes, in hex
    };
    for (const Case& c :
         {Case{"latin1", "436166E9206372E86D65"}, Case{"utf8mb4", "436166C3A9206372C3A86D65"}}) {
        SCOPED_TRACE(c.charset);
        Exec("DROP TABLE IF EXISTS media");
        Exec("CREATE TABLE media " + kMediaTable + " CHARACTER SET " + c.charset);
        AddRow(address);
        ASSERT_EQ(RunAll(media), 0);
        EXPECT_EQ(Column("HEX(rtitle)", address), c.stored);
        EXPECT_EQ(Column("rDescription", address), "Comment");
        ASSERT_EQ(RunOne(media, "title", "rSubject"), 0);
        EXPECT_EQ(Column("HEX(rSubject)", address), c.stored);
    }
}

// A file whose address is empty (no virtualdir, and the file is the basedir itself) finds the
// row whose address is the empty text.
TEST_F(RmscanDb, EmptyAddressFindsTheRowWithAnEmptyAddress) {
    const std::string media = Media("clip.rm", FullFile());
    WriteConf("basedir=" + media + "\nvirtualdir=\n");
    AddRow("");
    ASSERT_EQ(RunAll(media), 0);
    EXPECT_EQ(Column("rAuthor", ""), "Author");
}

// The duration and the flags need only the properties header: a damaged media header after it
// does not keep them from being written, while a value that needs that header fails.
TEST_F(RmscanDb, DurationAndFlagsReadPastADamagedMediaHeader) {
    std::string damaged = Mdpr(1, "Audio");
    damaged.replace(4, 4, Be32(0));  // a chunk size that would never move on
    const std::string media = Media("clip.rm", FileHeader() + Prop(4321, 0x0008) + damaged);
    const std::string address = std::string(kVirtual) + "/clip.rm";
    AddRow(address);
    ASSERT_EQ(RunOne(media, "duration", "r_Duration"), 0);
    ASSERT_EQ(RunOne(media, "download", "r_Downloadable"), 0);
    EXPECT_EQ(Column("r_Duration", address), "4321");
    EXPECT_EQ(Column("r_Downloadable", address), "Y");
    EXPECT_EQ(RunOne(media, "audiomax", "r_AudioMaxBitRate"), kFailed);
    EXPECT_EQ(RunAll(media), kFailed);
}

// A media file or system.conf that is a named pipe no one writes cannot be read: the run ends at
// once with -1 and the row as it was, where an open that waited for a writer would never end.
TEST_F(RmscanDb, APipeForTheMediaFileOrSystemConfEndsTheRunAtOnce) {
    const std::string media = Media("clip.rm", FullFile());
    AddRow(std::string(kVirtual) + "/clip.rm");
    const Rows before = Snapshot();
    const std::string pipe = content_ + "/pipe.rm";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& file : {pipe, media}) {
        if (file == media) {
            std::filesystem::remove(std::filesystem::path(cgi_) / "system.conf");
            ASSERT_EQ(mkfifo((std::filesystem::path(cgi_) / "system.conf").c_str(), 0600), 0);
        }
        const auto start = std::chrono::steady_clock::now();
        // Ended from outside should it wait after all.
        const auto r = RunProcess({"timeout", "-s", "KILL", "60", RMSCAN_PROGRAM, file, "root",
                                   "null", "title", db_name_, "media", "rtitle"},
                                  cgi_);
        EXPECT_EQ(r.status, kFailed) << file;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << file;
        EXPECT_EQ(Snapshot(), before) << file;
    }
}

// The arguments of a child of this process running `program`, as the process list shows them.
std::vector<std::string> ChildArguments(const std::string& program) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        pid_t parent = 0;
        if (!(stat >> pid >> name >> state >> parent) || parent != getpid())
            continue;
        const std::string line = testing_support::ReadFile(entry.path() / "cmdline");
        std::vector<std::string> arguments;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t end = line.find('\0', at);
            arguments.push_back(line.substr(at, end - at));
            at = end == std::string::npos ? line.size() : end + 1;
        }
        if (!arguments.empty() && arguments[0] == program)
            return arguments;
    }
    return {};
}

// A database server that accepts and never answers: the run gives up within its wait with -1.
// While it waits, the process list shows the password only as "x"s.
TEST_F(RmscanDb, StalledServerEndsTheRunWithinItsWait) {
    constexpr double kWait = 30.0;
    const std::string media = Media("clip.rm", FullFile());
    AddRow(std::string(kVirtual) + "/clip.rm");
    const Rows before = Snapshot();
    testing_support::SilentServer silent(std::chrono::seconds(60));
    const std::string realServer = getenv("MYSQL_UNIX_PORT");
    setenv("MYSQL_UNIX_PORT", silent.socketPath().c_str(), 1);

    const auto start = std::chrono::steady_clock::now();
    int status = -1;
    std::thread run([&] { status = Run({media, "root", "s3cret", db_name_, "media"}); });
    while (silent.accepted() == 0 && std::chrono::steady_clock::now() - start < 10s)
        std::this_thread::sleep_for(10ms);
    const std::vector<std::string> shown = ChildArguments(RMSCAN_PROGRAM);
    run.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setenv("MYSQL_UNIX_PORT", realServer.c_str(), 1);

    EXPECT_EQ(status, kFailed);
    EXPECT_EQ(silent.accepted(), 1);
    EXPECT_GT(seconds, kWait - 1);
    EXPECT_LT(seconds, kWait + 5);
    EXPECT_EQ(shown, (std::vector<std::string>{RMSCAN_PROGRAM, media, "root", "xxxxxx", db_name_,
                                               "media"}));
    EXPECT_EQ(Snapshot(), before);
}

// Every answer of the server 5 s late: the run's steps together end within its time, however many
// there are, with -1.
TEST_F(RmscanDb, LateAnswersEndTheWholeRunWithinItsTime) {
    constexpr double kRun = 30.0;
    const std::string media = Media("clip.rm", FullFile());
    AddRow(std::string(kVirtual) + "/clip.rm");
    testing_support::ProxyOptions late;
    late.replyDelay = 5s;
    const std::string realServer = getenv("MYSQL_UNIX_PORT");
    testing_support::DelayingProxy proxy(realServer, late, 90s);
    setenv("MYSQL_UNIX_PORT", proxy.socketPath().c_str(), 1);

    const auto start = std::chrono::steady_clock::now();
    const int status = RunAll(media);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setenv("MYSQL_UNIX_PORT", realServer.c_str(), 1);

    EXPECT_EQ(status, kFailed);
    EXPECT_LT(seconds, kRun + 5);
}

// Another session holds the media row (SELECT ... FOR UPDATE) past the run's time: the server
// gives up the run's update before the run's time is out, the run ends with -1 within it, and the
// row stays as it was, also once the holder lets go.
TEST_F(RmscanDb, RowHeldPastTheRunsTimeStaysAsItWas) {
    constexpr double kRun = 30.0;
    const std::string media = Media("clip.rm", FullFile());
    const std::string address = std::string(kVirtual) + "/clip.rm";
    AddRow(address);
    const Rows before = Snapshot();
    testing_support::DbAdmin holder;
    holder.Exec("BEGIN");
    holder.Rows("SELECT * FROM " + db_name_ + ".media WHERE rplayback = '" + address +
                "' FOR UPDATE");

    const auto start = std::chrono::steady_clock::now();
    const int status = RunAll(media);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::this_thread::sleep_until(start + std::chrono::duration<double>(kRun + 1));
    holder.Exec("ROLLBACK");
    testing_support::DbAdmin().WaitUntilQuiet(db_name_);

    EXPECT_EQ(status, kFailed);
    EXPECT_LT(seconds, kRun + 5);
    EXPECT_EQ(Snapshot(), before);
}

// --- the address rule, end to end ------------------------------------------------------------

struct AddressCase {
    const char* name;
    const char* relative;      // where the file lies below the content folder
    const char* basedir_tail;  // what stands after the content folder in the basedir value
    const char* address_tail;  // what follows virtualdir in the address
};

class RmscanAddress : public RmscanDb, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(RmscanAddress, UpdatesTheRowWhoseAddressTheRuleGives) {
    const AddressCase& c = GetParam();
    const std::string media = Media(c.relative, FullFile());
    WriteConf("basedir=" + content_ + c.basedir_tail + "\nvirtualdir=" + kVirtual + "\n");
    const std::string address = std::string(kVirtual) + c.address_tail;
    AddRow(address);
    ASSERT_EQ(RunAll(media), 0);
    EXPECT_EQ(Column("rDescription", address), "Comment");
}

INSTANTIATE_TEST_SUITE_P(
    Rule, RmscanAddress,
    ::testing::Values(AddressCase{"file_in_base_folder", "clip.rm", "", "/clip.rm"},
                      AddressCase{"sub_folders", "news/2026/dec/clip.rm", "",
                                  "/news/2026/dec/clip.rm"},
                      AddressCase{"basedir_ending_in_separator", "clip.rm", "/", "clip.rm"}),
    [](const auto& info) { return std::string(info.param.name); });

// A media path in Windows form opens through the machine's drive table, whatever the case of its
// folder names; the address keeps the path as it was given.
TEST_F(RmscanDb, WindowsMediaPathOpensThroughTheDriveTable) {
    const std::filesystem::path drive = dir_.path() / "ddrive";
    std::filesystem::create_directories(drive / "Streams" / "Content" / "News");
    WriteFile(drive / "Streams" / "Content" / "News" / "Clip.rm", FullFile());
    ASSERT_FALSE(platform::MapDrive('d', drive.string()));
    WriteConf("[System]\r\nbasedir=D:\\Streams\\Content\r\nvirtualdir=" + std::string(kVirtual) +
              "\r\n");
    const std::string address = std::string(kVirtual) + "/news/clip.rm";
    AddRow(address);
    ASSERT_EQ(RunAll("D:\\Streams\\Content\\news\\clip.rm"), 0);
    EXPECT_EQ(Column("rAuthor", address), "Author");
    // A drive the machine does not have is a file that cannot be opened.
    EXPECT_EQ(RunAll("Q:\\Streams\\Content\\news\\clip.rm"), kFailed);
}

// Nothing but the database rows survives a run: without a machine prefix set, no machine is made
// in the home folder, whether the media path is in Windows form or relative.
TEST_F(RmscanDb, RunWithoutAMachineMakesNone) {
    const std::filesystem::path home = dir_.path() / "home";
    std::filesystem::create_directories(home);
    const std::string oldHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("ORVANE_PREFIX");
    WriteFile(std::filesystem::path(cgi_) / "clip.rm", FullFile());
    WriteConf("[System]\r\nbasedir=\r\nvirtualdir=V/\r\n");
    AddRow("V/clip.rm");
    EXPECT_EQ(RunAll("C:\\Content\\clip.rm"), kFailed);
    EXPECT_EQ(RunAll("clip.rm"), 0);
    setenv("HOME", oldHome.c_str(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

// The basedir value need not match the path: only its length counts.
TEST_F(RmscanDb, BasedirThatIsNotThePathsStartStillDropsItsLength) {
    const std::string media = Media("clip.rm", FullFile());
    WriteConf("virtualdir=V\nbasedir=" + std::string(content_.size(), 'z') + "\n");
    AddRow("V/clip.rm");
    ASSERT_EQ(RunAll(media), 0);
    EXPECT_EQ(Column("rAuthor", "V/clip.rm"), "Author");
}

// --- every failure: status -1, nothing printed, the database untouched -----------------------

class RmscanFailure;
struct FailureCase {
    const char* name;
    // Prepares the failure; gives the arguments of the run.
    std::function<std::vector<std::string>(RmscanFailure&, const std::string& media,
                                           const std::string& db)>
        prepare;
};

class RmscanFailure : public RmscanDb, public ::testing::WithParamInterface<FailureCase> {
public:
    using RmscanDb::Media;
    using RmscanDb::WriteConf;
    std::string Cgi() const { return cgi_; }
};

TEST_P(RmscanFailure, EndsWithMinusOneAndLeavesTheDatabaseUntouched) {
    const std::string media = Media("clip.rm", FullFile());
    AddRow(std::string(kVirtual) + "/clip.rm");
    const Rows before = Snapshot();
    const std::vector<std::string> args = GetParam().prepare(*this, media, db_name_);
    EXPECT_EQ(Run(args), kFailed);
    EXPECT_EQ(Snapshot(), before);
}

using Args = std::vector<std::string>;
Args All(const std::string& media, const std::string& db) {
    return {media, "root", "null", db, "media"};
}
Args One(const std::string& media, const std::string& db, const std::string& keyword,
         const std::string& column = "rtitle") {
    return {media, "root", "null", keyword, db, "media", column};
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RmscanFailure,
    ::testing::Values(
        FailureCase{"no_arguments", [](auto&, auto&, auto&) { return Args{}; }},
        FailureCase{"four_arguments",
                    [](auto&, auto& m, auto& db) {
                        return Args{m, "root", "null", db};
                    }},
        FailureCase{
            "six_arguments",
            [](auto&, auto& m, auto& db) { return Args{m, "root", "null", "title", db, "media"}; }},
        FailureCase{"eight_arguments",
                    [](auto&, auto& m, auto& db) {
                        auto a = One(m, db, "title");
                        a.push_back("extra");
                        return a;
                    }},
        FailureCase{"media_file_missing",
                    [](auto&, auto& m, auto& db) { return All(m + ".gone", db); }},
        FailureCase{"system_conf_missing",
                    [](RmscanFailure& t, auto& m, auto& db) {
                        std::filesystem::remove(std::filesystem::path(t.Cgi()) / "system.conf");
                        return All(m, db);
                    }},
        FailureCase{"no_basedir_line",
                    [](RmscanFailure& t, auto& m, auto& db) {
                        t.WriteConf("[System]\nBaseDir=x\nvirtualdir=V\n");
                        return All(m, db);
                    }},
        FailureCase{"no_virtualdir_line_single_field",
                    [](RmscanFailure& t, auto& m, auto& db) {
                        t.WriteConf("[System]\nbasedir=x\nvirtualmms=V\n");
                        return One(m, db, "title");
                    }},
        FailureCase{"keyword_comment",
                    [](auto&, auto& m, auto& db) { return One(m, db, "comment"); }},
        FailureCase{"keyword_surestream",
                    [](auto&, auto& m, auto& db) { return One(m, db, "surestream"); }},
        FailureCase{"not_realmedia",
                    [](RmscanFailure& t, auto&, auto& db) {
                        return All(t.Media("clip.rm", "RIFF" + FullFile().substr(4)), db);
                    }},
        FailureCase{
            "short_file_single_field",
            [](RmscanFailure& t, auto&,
               auto&
                   db) { return One(t.Media("clip.rm", FullFile().substr(0, 100)), db, "title"); }},
        FailureCase{"title_of_a_file_cut_inside_a_media_header",
                    [](RmscanFailure& t, auto&, auto& db) {
                        const std::string video = Mdpr(225000, "Video Stream");
                        return One(t.Media("clip.rm", FileHeader() + Prop(1, 0) +
                                                          Mdpr(32000, "Audio Stream") +
                                                          video.substr(0, 30)),
                                   db, "title");
                    }},
        FailureCase{"wrong_password",
                    [](auto&, auto& m, auto& db) { return Args{m, "root", "wrong", db, "media"}; }},
        FailureCase{"unknown_database",
                    [](auto&, auto& m, auto& db) { return All(m, db + "_none"); }},
        FailureCase{"unknown_table",
                    [](auto&, auto& m,
                       auto& db) { return Args{m, "root", "null", db, "media` WHERE 1=1 -- "}; }},
        FailureCase{"no_row_with_that_address",
                    [](RmscanFailure& t, auto&,
                       auto& db) { return All(t.Media("other.rm", FullFile()), db); }},
        FailureCase{
            "column_that_is_not_one",
            [](auto&, auto& m, auto& db) { return One(m, db, "title", "rAuthor = 'x', rtitle"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
