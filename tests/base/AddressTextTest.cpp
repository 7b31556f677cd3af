#include <gtest/gtest.h>

#include "base/AddressText.h"

namespace halvane {
namespace {

TEST(AddressText, ShowsAnAddressWithoutItsUserInformation) {
  EXPECT_EQ(WithoutUserInfo("http://alice:S3cr3t@127.0.0.1:3128"), "http://127.0.0.1:3128");
  EXPECT_EQ(WithoutUserInfo("socks5h://alice:p@ss@proxy.example:1080/"), "socks5h://proxy.example:1080/");
  EXPECT_EQ(WithoutUserInfo("alice:S3cr3t@127.0.0.1:3128"), "127.0.0.1:3128");
  EXPECT_EQ(WithoutUserInfo("https://example.com/page?mail=a@b.example"), "https://example.com/page?mail=a@b.example");
  EXPECT_EQ(WithoutUserInfo("https://example.com/@someone"), "https://example.com/@someone");
  EXPECT_EQ(WithoutUserInfo(""), "");
}

}  // namespace
}  // namespace halvane
