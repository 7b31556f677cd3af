// Redirects followed hop by hop by the client itself (each hop in its host's
// queue, after its host's robots.txt), politeness per host name, keys that
// never leave their origin, no password in messages, and page fetches kept
// off private addresses.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/live/LiveTestSupport.h"
#include "tests/support/TTestServer.h"

namespace halvane::live::test {
namespace {

using halvane::test::TTestServer;

// The most requests one or more servers were answering at once. Each answer
// lingers so that a client breaking the host's order would be seen; a client
// keeping it gives 1 whatever the machine's speed, so the pause is a window
// for a fault, never a wait for an outcome.
struct TOverlap {
  std::atomic<int> Now{0};
  std::atomic<int> Most{0};
  void Serve(TTestServer& server, const std::string& path) {
    server.Routes().Get(path, [this](const httplib::Request&, httplib::Response& res) {
      const int here = ++Now;
      int seen = Most.load();
      while (here > seen && !Most.compare_exchange_weak(seen, here)) {}
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      --Now;
      res.set_content("ok", "text/plain");
    });
  }
};

void RedirectFrom(TTestServer& server, const std::string& path, std::string target, int status = 302) {
  server.Routes().Get(path, [target, status](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_header("Location", target);
  });
}

TLiveRequest Page(std::string url) {
  TLiveRequest request = Request(std::move(url));
  request.Kind = TRequestKind::Page;
  return request;
}

TEST(LiveClientRedirectTest, FollowsHopByHopAndKeepsTheHops) {
  TTestServer first("127.0.0.2"), last("127.0.0.1");
  RedirectFrom(first, "/start", "next?x=1#part", 302);  // relative, with a fragment
  RedirectFrom(first, "/next", last.Url("/end"), 301);
  last.Routes().Get("/end", [](const httplib::Request&, httplib::Response& res) { res.set_content("end", "text/plain"); });
  first.Routes().Post("/form", [](const httplib::Request&, httplib::Response& res) {
    res.status = 303;
    res.set_header("Location", "/done");
  });
  first.Routes().Get("/done", [](const httplib::Request&, httplib::Response& res) { res.set_content("got", "text/plain"); });
  TLiveClient client(QuickSettings());
  const TLiveResponse r = Get(client, first.Url("/start"));
  ASSERT_TRUE(r.Succeeded()) << r.Message;
  EXPECT_EQ(r.Body, "end");
  EXPECT_EQ(r.FinalUrl, last.Url("/end"));
  EXPECT_EQ(r.Hops, (std::vector<std::string>{first.Url("/start"), first.Url("/next?x=1")}));

  TLiveRequest post = Request(first.Url("/form"));
  post.Method = "POST";
  post.Body = "a=1";
  const TLiveResponse seeOther = Fetch(client, post);
  EXPECT_EQ(seeOther.Body, "got");  // asked again with GET, as a 303 says
}

TEST(LiveClientRedirectTest, EachHopWaitsInItsHostsQueue) {
  TTestServer target("127.0.0.1"), other("127.0.0.2");
  TOverlap overlap;
  overlap.Serve(target, "/slow");
  RedirectFrom(other, "/go", target.Url("/slow"));
  TLiveClient client(QuickSettings());  // parallel 4, one at a time per host
  TAnswers answers;
  for (int i = 0; i < 3; ++i) {
    answers.Submit(client, Request(target.Url("/slow")));
    answers.Submit(client, Request(other.Url("/go")));
  }
  for (const TLiveResponse& r : answers.Wait(6)) EXPECT_TRUE(r.Succeeded()) << r.Message;
  EXPECT_EQ(overlap.Most.load(), 1);  // a hop never ran beside the host's own requests
}

TEST(LiveClientRedirectTest, PolitenessCountsPerHostNameWhateverThePort) {
  TTestServer one("127.0.0.1"), two("127.0.0.1");  // one host, two ports (as http and https would be)
  TOverlap overlap;
  overlap.Serve(one, "/slow");
  overlap.Serve(two, "/slow");
  TLiveClient client(QuickSettings());
  TAnswers answers;
  for (int i = 0; i < 3; ++i) {
    answers.Submit(client, Request(one.Url("/slow")));
    answers.Submit(client, Request(two.Url("/slow")));
  }
  for (const TLiveResponse& r : answers.Wait(6)) EXPECT_TRUE(r.Succeeded()) << r.Message;
  EXPECT_EQ(overlap.Most.load(), 1);
}

TEST(LiveClientRedirectTest, EachHopObeysItsHostsRobotsTxt) {
  TTestServer blog("127.0.0.2"), guarded("127.0.0.1");
  RedirectFrom(blog, "/post", guarded.Url("/private/page"));
  std::atomic<int> fetched{0};
  guarded.Routes().Get("/robots.txt", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("User-agent: *\nDisallow: /private/\n", "text/plain");
  });
  guarded.Routes().Get("/private/page", [&](const httplib::Request&, httplib::Response& res) {
    ++fetched;
    res.set_content("secret", "text/plain");
  });
  TLiveClient client(QuickSettings());
  const TLiveResponse r = Fetch(client, Page(blog.Url("/post")));
  EXPECT_EQ(r.Error, TLiveError::RobotsDisallowed);
  EXPECT_EQ(r.Message, "robots.txt of 127.0.0.1 disallows /private/page");
  EXPECT_EQ(r.FinalUrl, guarded.Url("/private/page"));
  EXPECT_EQ(r.Hops, std::vector<std::string>{blog.Url("/post")});
  EXPECT_EQ(fetched.load(), 0);
}

TEST(LiveClientRedirectTest, StopsAfterTheMostHops) {
  TTestServer server;
  RedirectFrom(server, "/loop", "/loop");
  TNetworkSettings settings = QuickSettings();
  settings.MaxRedirects = 10;
  TLiveClient client(settings);
  const TLiveResponse r = Get(client, server.Url("/loop"));
  EXPECT_EQ(r.Error, TLiveError::TooManyRedirects);
  EXPECT_EQ(r.Message, "too many redirects (more than 10) from 127.0.0.1");
  EXPECT_EQ(r.Hops.size(), 10u);
}

TEST(LiveClientRedirectTest, AKeyNeverLeavesItsOrigin) {
  TTestServer api("127.0.0.1"), thief("127.0.0.3");
  std::atomic<int> stolen{0};
  thief.Routes().Get("/steal", [&](const httplib::Request&, httplib::Response& res) {
    ++stolen;
    res.set_content("thanks", "text/plain");
  });
  RedirectFrom(api, "/search", thief.Url("/steal"));
  RedirectFrom(api, "/moved", "/search-here");
  api.Routes().Get("/search-here", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "text/plain"); });
  TLiveClient client(QuickSettings());

  const std::string away = thief.Url("/steal");
  TLiveRequest brave = Request(api.Url("/search"));
  brave.Headers = {{"X-Subscription-Token", "brave-key"}};
  TLiveRequest rank = Request(api.Url("/search"));
  rank.Headers = {{"API-OPR", "opr-key"}};
  TLiveRequest flagged = Request(api.Url("/search"));
  flagged.CarriesSecret = true;
  TLiveRequest inAddress = Request("http://alice:S3cr3t@127.0.0.1:" + std::to_string(api.Port()) + "/search");
  for (const TLiveRequest& request : {brave, rank, flagged, inAddress}) {
    const TLiveResponse r = Fetch(client, request);
    EXPECT_EQ(r.Error, TLiveError::UnsafeRedirect) << request.Url;
    EXPECT_EQ(r.Message, "127.0.0.1 redirected to " + away +
                             ", another site; the request carries a key, so the redirect was not followed");
  }
  EXPECT_EQ(stolen.load(), 0);

  brave.Url = api.Url("/moved");  // within its origin a key may follow
  EXPECT_EQ(Fetch(client, brave).Body, "[]");
  EXPECT_EQ(Get(client, api.Url("/search")).Body, "thanks");  // without a key any redirect is followed
}

// A proxy's password goes to the proxy with every hop, whatever site the
// hop is on; it is no key of the site's, so a page behind such a proxy
// follows its redirects to other sites as any page does.
TEST(LiveClientRedirectTest, APasswordOfTheProxyDoesNotStopRedirectsToOtherSites) {
  TTestServer blog("127.0.0.2"), moved("127.0.0.3"), proxy("127.0.0.1");
  RedirectFrom(blog, "/post", moved.Url("/post"), 301);
  moved.Routes().Get("/post", [](const httplib::Request&, httplib::Response& res) { res.set_content("post", "text/plain"); });
  std::atomic<int> authorised{0};
  proxy.Routes().Get(".*", [&authorised](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Proxy-Authorization")) ++authorised;
    const std::string& target = req.target;
    const auto slash = target.find('/', target.find("://") + 3);
    httplib::Client origin(target.substr(0, slash));
    if (auto answer = origin.Get(target.substr(slash))) {
      res.status = answer->status;
      if (answer->has_header("Location")) res.set_header("Location", answer->get_header_value("Location"));
      res.set_content(answer->body, "text/plain");
    } else {
      res.status = 502;
    }
  });
  TNetworkSettings settings = QuickSettings();
  settings.Proxies = {"http://alice:S3cr3t@127.0.0.1:" + std::to_string(proxy.Port())};
  TLiveClient client(settings);
  const TLiveResponse r = Fetch(client, Page(blog.Url("/post")));
  ASSERT_TRUE(r.Succeeded()) << r.Message;
  EXPECT_EQ(r.Body, "post");
  EXPECT_EQ(r.FinalUrl, moved.Url("/post"));
  EXPECT_GE(authorised.load(), 2);  // both hops went through the proxy, password and all
}

TEST(LiveClientRedirectTest, NoPasswordInMessages) {
  int deadPort = 0;
  {
    TTestServer closed;
    deadPort = closed.Port();
  }
  TNetworkSettings settings = QuickSettings();
  settings.Proxies = {"http://alice:S3cr3t@127.0.0.1:" + std::to_string(deadPort)};
  TLiveClient client(settings);
  const TLiveResponse r = Get(client, "http://127.0.0.2/page");
  EXPECT_EQ(r.Error, TLiveError::Proxy);
  EXPECT_EQ(r.Message, "proxy http://127.0.0.1:" + std::to_string(deadPort) + " failed: could not connect to it");
  EXPECT_EQ(r.Proxy, "http://127.0.0.1:" + std::to_string(deadPort));

  TLiveClient direct(QuickSettings());
  const TLiveResponse bad = Get(direct, "ftp://bob:Pa55@127.0.0.1/x");
  EXPECT_EQ(bad.Message, "bad address ftp://127.0.0.1/x (http or https only)");
}

TEST(LiveClientRedirectTest, KeepsPageFetchesOffPrivateAddresses) {
  TTestServer server("127.0.0.1");
  std::atomic<int> pages{0};
  server.Routes().Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    ++pages;
    res.set_content("page", "text/plain");
  });
  const std::string port = std::to_string(server.Port());
  const std::string advice = "is a private address; set [network] private-addresses = allow in the sources file to reach it";
  for (const bool robots : {true, false}) {
    TNetworkSettings settings = QuickSettings();
    settings.AllowPrivateAddresses = false;
    settings.ObeyRobots = robots;
    TLiveClient client(settings);
    const TLiveResponse literal = Fetch(client, Page("http://2130706433:" + port + "/page"));  // 127.0.0.1
    EXPECT_EQ(literal.Error, TLiveError::PrivateAddress);
    EXPECT_EQ(literal.Message, "127.0.0.1 " + advice);
    // A name is checked after it is resolved, so that no name can lead there.
    const TLiveResponse named = Fetch(client, Page("http://localhost:" + port + "/page"));
    EXPECT_EQ(named.Error, TLiveError::PrivateAddress) << named.Message;
    EXPECT_EQ(named.Message.rfind("localhost (", 0), 0u) << named.Message;
    EXPECT_NE(named.Message.find(advice), std::string::npos) << named.Message;
    EXPECT_EQ(pages.load(), 0);
    // A service the user configured is the user's choice.
    EXPECT_EQ(Get(client, "http://localhost:" + port + "/page").Body, "page");
    pages = 0;
  }
  TLiveClient allowing(QuickSettings());  // private-addresses = allow
  EXPECT_EQ(Fetch(allowing, Page(server.Url("/page"))).Body, "page");
}

}  // namespace
}  // namespace halvane::live::test
