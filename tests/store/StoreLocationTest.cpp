// Where stores live, and what messages may show of a PostgreSQL URL.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "store/OpenStore.h"
#include "store/StoreLocation.h"
#include "store/TStoreError.h"

namespace halvane::store {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Sets an environment variable for the scope, then puts the old value back.
class TEnvironment {
 public:
  TEnvironment(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~TEnvironment() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

TEST(StoreLocation, TheDefaultFileIsInTheUsersDataFolder) {
  TEnvironment home("HOME", "/home/ann");
  {
    TEnvironment data("XDG_DATA_HOME", "/data/ann");
    EXPECT_EQ(DefaultStorePath(), "/data/ann/halvane/halvane.db");
  }
  {
    TEnvironment data("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    EXPECT_EQ(DefaultStorePath(), "/home/ann/.local/share/halvane/halvane.db");
  }
  TEnvironment data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(DefaultStorePath(), "/home/ann/.local/share/halvane/halvane.db");
}

TEST(StoreLocation, PasswordsAreLeftOutOfTheUrlAsShown) {
  EXPECT_EQ(WithoutPassword("postgresql://ann:s3cret@db.example:5432/halvane"), "postgresql://ann@db.example:5432/halvane");
  EXPECT_EQ(WithoutPassword("postgresql://ann:p@ss/word@db.example/halvane"), "postgresql://ann@db.example/halvane");
  EXPECT_EQ(WithoutPassword("postgres://db.example/h?sslmode=require&password=s3cret&user=ann"),
            "postgres://db.example/h?sslmode=require&password=&user=ann");
  EXPECT_EQ(WithoutPassword("postgresql://ann@db.example/halvane"), "postgresql://ann@db.example/halvane");
  EXPECT_EQ(WithoutPassword("postgresql://"), "postgresql://");
  EXPECT_TRUE(IsPostgresUrl("postgres://db.example/h"));
  EXPECT_FALSE(IsPostgresUrl("/home/ann/postgresql://.db"));
}

TEST(StoreLocation, AServerThatCannotBeReachedIsNamedWithoutThePassword) {
  // A bound socket that does not listen: connections to it are refused.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  try {
    OpenStore("postgresql://ann:s3cret@127.0.0.1:" + port + "/halvane?connect_timeout=5");
    ADD_FAILURE() << "connected to nothing";
  } catch (const TStoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("postgresql://ann@127.0.0.1:" + port + "/halvane"));
    EXPECT_THAT(error.what(), HasSubstr("cannot connect"));
    EXPECT_THAT(error.what(), Not(HasSubstr("s3cret")));
  }
  close(fd);
}

}  // namespace
}  // namespace halvane::store
