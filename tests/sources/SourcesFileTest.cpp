#include "sources/TSourcesFile.h"

#include "base/AddressText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace halvane::sources {
namespace {

namespace fs = std::filesystem;

std::string DataFile(const std::string& name) { return std::string(HALVANE_TEST_DATA) + "/sources/" + name; }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SourcesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::path(::testing::TempDir()) /
              ("halvane_sources_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string WriteText(const std::string& name, const std::string& text) const {
    const fs::path path = FFolder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path FFolder;
};

// Each broken file is refused with the file, the line and what is wrong.
TEST_F(SourcesFileTest, BrokenFilesNameFileLineAndKey) {
  const struct {
    const char* File;
    const char* Message;
  } cases[] = {
      {"unknown-key.ini", " line 4: unknown key 'paralel' in [network]"},
      {"unknown-section.ini", " line 4: unknown section [netwerk]"},
      {"parallel-out-of-range.ini", " line 6: [network] parallel must be 1 to 16, not '40'"},
      {"huge-number.ini", " line 2: [network] parallel must be 1 to 16, not '99999999999999999999'"},
      {"bad-url.ini", " line 3: [search] searxng-url must be an http:// or https:// address, not 'ftp://"},
      {"bad-engine.ini", " line 2: [search] engine must be classic, searxng or brave, not 'google'"},
      {"duplicate-key.ini", " line 4: [network] robots is given twice (first on line 2)"},
      {"key-before-section.ini", " line 1: 'engine' stands before any [section]"},
      {"line-without-equals.ini", " line 2: expected [section], key = value or a comment, not 'engine searxng'"},
      {"unclosed-section.ini", " line 1: expected [section]"},
      {"searxng-without-url.ini", " line 3: [search] engine = searxng needs searxng-url"},
      {"brave-without-key.ini", " line 2: [search] engine = brave needs brave-key"},
      {"openpagerank-without-key.ini", " line 2: [authority] source = openpagerank needs openpagerank-key"},
      {"bad-proxy.ini", " line 2: [network] proxy must be none or proxy addresses"},
      {"proxy-with-password.ini",
       " line 2: [network] proxy must be none or proxy addresses such as http://127.0.0.1:3128 or socks5h://host:1080, "
       "not 'gopher://old.example:70'"},
      {"control-in-user-agent.ini", " line 2: [network] user-agent must be printable ASCII"},
      {"bad-private-addresses.ini", " line 2: [network] private-addresses must be deny or allow, not 'yes'"},
  };
  for (const auto& c : cases) {
    const std::string path = DataFile(c.File);
    try {
      TSourcesFile::Read(path, true);
      ADD_FAILURE() << c.File << " was accepted";
    } catch (const TSourcesFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + c.Message, 0), 0u) << c.File << ": " << e.what();
    }
  }
}

TEST_F(SourcesFileTest, CompleteFileSetsEveryField) {
  ::setenv("HOME", "/home/tester", 1);
  // Parsed, not read: the CA file it names is on no test machine.
  const TSources s = TSourcesFile::Parse(ReadAll(DataFile("complete.ini")), "complete.ini");
  EXPECT_EQ(s.Engine, TSearchEngine::Searxng);
  EXPECT_EQ(s.SearxngUrl, "http://127.0.0.1:8888/");
  EXPECT_EQ(s.BraveUrl, "https://brave.example/res/v1/web/search");
  EXPECT_EQ(s.BraveKey, "BSAabc123");
  EXPECT_EQ(s.Authority, TAuthoritySource::OpenPageRank);
  EXPECT_EQ(s.OpenPageRankUrl, "https://opr.example/api/v1.0/bulk");
  EXPECT_EQ(s.OpenPageRankKey, "key-42");
  EXPECT_EQ(s.AuthorityTable, "/srv/tables/opr.csv");
  EXPECT_EQ(s.Ranking, TRankingSource::Tranco);
  EXPECT_EQ(s.TrancoFile, "/home/tester/lists/tranco.csv");
  EXPECT_EQ(s.TrancoUrl, "https://tranco.example/top-1m.csv.zip");
  EXPECT_EQ(s.PageTest, TPageTest::Modern);
  EXPECT_EQ(s.Network.Parallel, 8);
  EXPECT_EQ(s.Network.PerHost, 2);
  EXPECT_EQ(s.Network.HostDelayMs, 250);
  EXPECT_EQ(s.Network.TimeoutSeconds, 45);
  EXPECT_EQ(s.Network.Proxies, (std::vector<std::string>{"http://127.0.0.1:3128", "socks5h://10.0.0.1:1080"}));
  EXPECT_EQ(s.Network.CaFile, "/etc/halvane/ca.pem");
  EXPECT_FALSE(s.Network.ObeyRobots);
  EXPECT_TRUE(s.Network.AllowPrivateAddresses);
  EXPECT_EQ(s.Network.UserAgent, "Halvane-test/1.0 (+checks blog pages)");
  EXPECT_TRUE(s.LiveMode());
}

TEST_F(SourcesFileTest, DefaultsFollowTheXdgFoldersAndAMissingFile) {
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(TSourcesFile::DefaultPath(), "/cfg/halvane/sources.ini");
  EXPECT_EQ(TSourcesFile::DefaultTrancoFile(), "/data/halvane/tranco.csv");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as a relative value must be
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/tester", 1);
  EXPECT_EQ(TSourcesFile::DefaultPath(), "/home/tester/.config/halvane/sources.ini");
  EXPECT_EQ(TSourcesFile::DefaultTrancoFile(), "/home/tester/.local/share/halvane/tranco.csv");

  const std::string missing = (FFolder / "none.ini").string();
  const TSources s = TSourcesFile::Read(missing, false);
  EXPECT_FALSE(s.LiveMode());
  EXPECT_EQ(s.Authority, TAuthoritySource::Classic);
  EXPECT_EQ(s.TrancoFile, "/home/tester/.local/share/halvane/tranco.csv");
  EXPECT_EQ(s.Network.Parallel, 4);
  EXPECT_TRUE(s.Network.ObeyRobots);
  EXPECT_FALSE(s.Network.AllowPrivateAddresses);
  EXPECT_THROW(TSourcesFile::Read(missing, true), TSourcesFileError);
}

TEST_F(SourcesFileTest, RefusesWhatIsNoSourcesFile) {
  EXPECT_THROW(TSourcesFile::Read(FFolder.string(), false), TSourcesFileError);
  const std::string fifo = (FFolder / "fifo.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(TSourcesFile::Read(fifo, false), TSourcesFileError);  // refused, not opened (no hang)
  const std::string big = WriteText("big.ini", std::string(TSourcesFile::kMaxFileBytes + 1, ';'));
  EXPECT_THROW(TSourcesFile::Read(big, false), TSourcesFileError);
}

TEST_F(SourcesFileTest, SearchDeadlineIsReadWrittenAndBounded) {
  EXPECT_EQ(TSourcesFile::Defaults().SearchDeadlineSeconds, 600);
  EXPECT_EQ(TSourcesFile::Parse("[search]\ndeadline = 90\n", "x.ini").SearchDeadlineSeconds, 90);
  for (const char* bad : {"5", "86401", "ten", "-1"}) {
    try {
      TSourcesFile::Parse(std::string("[search]\n\ndeadline = ") + bad + "\n", "x.ini");
      ADD_FAILURE() << bad << " was accepted";
    } catch (const TSourcesFileError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("x.ini line 3: [search] deadline must be 10 to 86400, not '") + bad + "'");
    }
  }
  TSources s = TSourcesFile::Defaults();
  EXPECT_EQ(TSourcesFile::Render("", s).find("deadline"), std::string::npos);
  s.SearchDeadlineSeconds = 1200;
  EXPECT_EQ(TSourcesFile::Render("", s), "[search]\ndeadline = 1200\n");
}

TEST_F(SourcesFileTest, TheStoreIsOnByDefaultAndNamedByPathOrAddress) {
  EXPECT_EQ(TSourcesFile::Defaults().Store, TSources::TStoreChoice{});
  EXPECT_TRUE(TSourcesFile::Defaults().Store.Use);
  const TSources s = TSourcesFile::Parse(
      "[store]\nuse = No\npath = /data/links.db\nurl = postgresql://team:S3cret@db.example/halvane\n", "x.ini");
  EXPECT_FALSE(s.Store.Use);
  EXPECT_EQ(s.Store.Path, "/data/links.db");
  EXPECT_EQ(s.Store.Url, "postgresql://team:S3cret@db.example/halvane");
  EXPECT_EQ(TSourcesFile::Parse(TSourcesFile::Render("", s), "x.ini").Store, s.Store);
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"[store]\nuse = maybe\n", "x.ini line 2: [store] use must be yes or no, not 'maybe'"},
      // The address may hold a password: the message does not repeat it.
      {"[store]\nurl = mysql://team:S3cret@db.example/\n", "x.ini line 2: [store] url must be none or a postgresql:// address"},
  };
  for (const auto& c : cases) {
    try {
      TSourcesFile::Parse(c.Text, "x.ini");
      ADD_FAILURE() << c.Text << " was accepted";
    } catch (const TSourcesFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

TEST_F(SourcesFileTest, MessagesNeverShowAPassword) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"[network]\nproxy = http://alice:S3cr3t@127.0.0.1:3128, gopher://bob:Pa55@old.example:70/x\n",
       "x.ini line 2: [network] proxy must be none or proxy addresses such as http://127.0.0.1:3128 or "
       "socks5h://host:1080, not 'gopher://old.example:70/x'"},
      {"[search]\nsearxng-url = ftp://carol:Hidden@searx.example/\n",
       "x.ini line 2: [search] searxng-url must be an http:// or https:// address, not 'ftp://searx.example/'"},
      {"[authority]\nopenpagerank-url = https://dave:Secret@opr.example/#frag\n",
       "x.ini line 2: [authority] openpagerank-url must not hold a fragment (#), not 'https://opr.example/#frag'"},
  };
  for (const auto& c : cases) {
    try {
      TSourcesFile::Parse(c.Text, "x.ini");
      ADD_FAILURE() << c.Text << " was accepted";
    } catch (const TSourcesFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
  EXPECT_EQ(WithoutUserInfo("socks5h://u:p@w@h:1/a@b?c@d"), "socks5h://h:1/a@b?c@d");
  EXPECT_EQ(WithoutUserInfo("http://h/x@y"), "http://h/x@y");
}

TEST_F(SourcesFileTest, TheCaFileIsCheckedWhenTheFileIsRead) {
  const std::string ca = WriteText("ca.pem", "-----BEGIN CERTIFICATE-----\n");
  const std::string good = WriteText("good.ini", "[network]\nca-file = " + ca + "\n");
  EXPECT_EQ(TSourcesFile::Read(good, true).Network.CaFile, ca);

  const std::string fifo = (FFolder / "ca.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = WriteText("big.pem", "");
  fs::resize_file(big, TSourcesFile::kMaxCaFileBytes + 1);
  for (const std::string& bad : {fifo, big, FFolder.string(), (FFolder / "missing.pem").string()}) {
    const std::string ini = WriteText("bad.ini", "# CA\n[network]\nparallel = 2\nca-file = " + bad + "\n");
    try {
      TSourcesFile::Read(ini, true);  // a FIFO would hang it: refused, not opened
      ADD_FAILURE() << bad << " was accepted";
    } catch (const TSourcesFileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(ini + " line 4: [network] ca-file " + bad, 0), 0u) << message;
    }
  }
}

TEST_F(SourcesFileTest, ValuesAreReadWithoutRegardToCaseAndCrLf) {
  const TSources s = TSourcesFile::Parse(
      "\xEF\xBB\xBF[Search]\r\nEngine = Brave\r\nbrave-key = k\r\n[NETWORK]\r\nproxy = none\r\nca-file =\r\n", "x.ini");
  EXPECT_EQ(s.Engine, TSearchEngine::Brave);
  EXPECT_EQ(s.BraveKey, "k");
  EXPECT_TRUE(s.Network.Proxies.empty());
  EXPECT_TRUE(s.Network.CaFile.empty());
}

TEST_F(SourcesFileTest, WriterKeepsCommentsUnknownLinesAndLineEndings) {
  const std::string before =
      "; keep me\r\n[search]\r\n  Engine=classic\r\n# and me\r\n\r\n[network]\r\nparallel = 4 \r\n";
  TSources s = TSourcesFile::Parse(before, "x.ini");
  s.Engine = TSearchEngine::Searxng;
  s.SearxngUrl = "http://127.0.0.1:8888/";
  s.Network.Parallel = 12;
  EXPECT_EQ(TSourcesFile::Render(before, s),
            "; keep me\r\n[search]\r\n  Engine=searxng\r\nsearxng-url = http://127.0.0.1:8888/\r\n# and me\r\n\r\n"
            "[network]\r\nparallel = 12\r\n");
  // A file the reader refuses is still rewritten without losing its lines.
  const std::string odd = "[mine]\nwhatever = 1\nno equals here\n";
  EXPECT_EQ(TSourcesFile::Render(odd, s),
            odd + "\n[search]\nengine = searxng\nsearxng-url = http://127.0.0.1:8888/\n\n[network]\nparallel = 12\n");
}

TEST_F(SourcesFileTest, WriteIsPrivateAtomicAndReadsBack) {
  const std::string path = (FFolder / "new" / "halvane" / "sources.ini").string();
  TSources s = TSourcesFile::Defaults();
  s.Engine = TSearchEngine::Brave;
  s.BraveKey = "secret";
  s.Authority = TAuthoritySource::OpenPageRank;
  s.OpenPageRankKey = "opr";
  s.Network.Proxies = {"http://127.0.0.1:3128", "socks5h://127.0.0.1:1080"};
  s.Network.ObeyRobots = false;
  const mode_t oldMask = ::umask(0);
  TSourcesFile::Write(path, s);
  ::umask(oldMask);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat((FFolder / "new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  const TSources back = TSourcesFile::Read(path, true);
  EXPECT_EQ(TSourcesFile::Render("", back), TSourcesFile::Render("", s));
  EXPECT_EQ(back.BraveKey, "secret");
  EXPECT_EQ(back.Network.Proxies, s.Network.Proxies);
  EXPECT_FALSE(back.Network.ObeyRobots);
  // Only values that differ from the defaults are added to a new file.
  EXPECT_EQ(ReadAll(path).find("tranco"), std::string::npos);
  EXPECT_EQ(ReadAll(path).find("host-delay-ms"), std::string::npos);

  // A second write changes the value in place; nothing else is left behind.
  s.BraveKey = "other";
  TSourcesFile::Write(path, s);
  EXPECT_EQ(TSourcesFile::Read(path, true).BraveKey, "other");
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder / "new" / "halvane"), {}), 1);

  EXPECT_THROW(TSourcesFile::Write(FFolder.string(), s), TSourcesFileError);
}

// The example in sources/README.md is a file the reader takes.
TEST_F(SourcesFileTest, TheReadmeExampleIsValid) {
  std::istringstream readme(ReadAll(fs::path(HALVANE_TEST_DATA) / ".." / ".." / "sources" / "README.md"));
  std::string example;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("    ; Halvane's sources")) inside = true;
    if (inside && !line.empty() && !line.starts_with("    ")) break;
    if (inside) example += (line.size() > 4 ? line.substr(4) : std::string()) + "\n";
  }
  ASSERT_GT(example.size(), 300u);
  const TSources s = TSourcesFile::Parse(example, "README.md");
  EXPECT_EQ(s.Engine, TSearchEngine::Searxng);
  EXPECT_EQ(s.Authority, TAuthoritySource::OpenPageRank);
  EXPECT_EQ(s.PageTest, TPageTest::Modern);
}

}  // namespace
}  // namespace halvane::sources
