// The client against a scripted loopback server: exact request bytes,
// response framing, redirects, failures, progress and cancellation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/TScriptedServer.h"
#include "net/THttpClient.h"
#include "net/TMemoryConnector.h"
#include "net/TMultipartBody.h"

namespace halvane {
namespace {

using test::TScriptedServer;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string Reply(const std::string& status, const std::string& body, const std::string& headers = "") {
  return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}
std::string Ok(const std::string& body, const std::string& headers = "") { return Reply("200 OK", body, headers); }

std::string HostOf(const TScriptedServer& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

std::string GetText(THttpClient& client, const std::string& address) {
  TMemoryStream sink;
  client.Get(address, sink);
  return sink.Data();
}

template <typename F>
THttpErrorKind KindOf(F&& f) {
  try {
    f();
  } catch (const EHttpClientError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no failure raised";
  return THttpErrorKind::Busy;
}

long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// Request composition ------------------------------------------------------

TEST(HttpClientRequest, FirstGetSendsExactlyTheFixedHeaders) {
  TScriptedServer server;
  server.Reply(Ok("hi"));
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url("/a/b.html?x=1#frag")), "hi");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "GET /a/b.html?x=1 HTTP/1.1\r\n"
            "Content-Type: text/html\r\n"
            "Host: " + HostOf(server) + "\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)\r\n"
            "\r\n");
  EXPECT_EQ(client.ResponseText(), "HTTP/1.1 200 OK");
  EXPECT_EQ(client.ResponseCode(), 200);
}

TEST(HttpClientRequest, PostIsHttp10AndLeavesKeepAliveAndItsContentType) {
  TScriptedServer server;
  server.Reply(Ok("OK 1"));
  server.Reply(Ok("page"));
  THttpClient client;
  TMultipartBody body;
  body.AddField("user", "x%\"y");
  const std::string reply = client.Post(server.Url("/news/getlastnews.php"), body, body.ContentType());
  EXPECT_EQ(reply, "OK 1");
  EXPECT_EQ(GetText(client, server.Url("/index.html")), "page");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  TMultipartBody again(body.Boundary());
  again.AddField("user", "x%\"y");
  std::string expectedBody(static_cast<std::size_t>(again.TotalLength()), '\0');
  again.Read(expectedBody.data(), expectedBody.size());
  EXPECT_EQ(requests[0], "POST /news/getlastnews.php HTTP/1.0\r\n"
                         "Connection: keep-alive\r\n"
                         "Content-Type: " + body.ContentType() + "\r\n"
                         "Content-Length: " + std::to_string(body.TotalLength()) + "\r\n"
                         "Host: " + HostOf(server) + "\r\n"
                         "Accept: text/html, */*\r\n"
                         "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)\r\n"
                         "\r\n" + expectedBody);
  EXPECT_EQ(requests[1], "GET /index.html HTTP/1.1\r\n"
                         "Connection: keep-alive\r\n"
                         "Content-Type: " + body.ContentType() + "\r\n"
                         "Host: " + HostOf(server) + "\r\n"
                         "Accept: text/html, */*\r\n"
                         "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)\r\n"
                         "\r\n");
}

TEST(HttpClientRequest, HostHeaderNamesThePortOnlyWhenItIsNot80) {
  auto connector = std::make_unique<TMemoryConnector>();
  TMemoryConnector& memory = *connector;
  memory.AddReply(Ok("a", "Connection: close\r\n"));
  memory.AddReply(Ok("b", "Connection: close\r\n"));
  THttpClient client(std::move(connector));
  GetText(client, "http://Example.COM:8080/x");
  GetText(client, "http://user:secret@example.com/");
  ASSERT_EQ(memory.Sent().size(), 2u);
  EXPECT_THAT(memory.Sent()[0], HasSubstr("\r\nHost: example.com:8080\r\n"));
  EXPECT_THAT(memory.Sent()[1], StartsWith("GET / HTTP/1.1\r\n"));
  EXPECT_THAT(memory.Sent()[1], HasSubstr("\r\nHost: example.com\r\n"));
  EXPECT_THAT(memory.Sent()[1], Not(HasSubstr("secret")));
  EXPECT_EQ(memory.Targets(), (std::vector<std::string>{"example.com:8080", "example.com:80"}));
}

TEST(HttpClientRequest, HttpsAndUnusableAddressesFailBeforeAnyConnection) {
  TScriptedServer server;
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/", sink); }),
            THttpErrorKind::HttpsRefused);
  EXPECT_EQ(KindOf([&] { client.Get("HTTPS://example.com/", sink); }), THttpErrorKind::HttpsRefused);
  EXPECT_EQ(KindOf([&] { client.Get("relative.html", sink); }), THttpErrorKind::BadAddress);
  EXPECT_EQ(KindOf([&] { client.Get("http://example.com:99999/", sink); }), THttpErrorKind::BadAddress);
  EXPECT_EQ(KindOf([&] { client.Get("ftp://example.com/", sink); }), THttpErrorKind::BadAddress);
  EXPECT_EQ(KindOf([&] { client.Get("http://127.0.0.1/a\r\nX-Evil: 1", sink); }), THttpErrorKind::BadAddress);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(HttpClientRequest, RefusedConnectionIsAConnectionFailure) {
  int port;
  {
    platform::TListenSocket probe;
    port = probe.Port();
  }
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get("http://127.0.0.1:" + std::to_string(port) + "/", sink); }),
            THttpErrorKind::ConnectionFailure);
}

// Response framing ---------------------------------------------------------

TEST(HttpClientResponse, BodyWithoutLengthIsReadUntilTheServerCloses) {
  TScriptedServer server;
  server.NextConnection().Expect().Send("HTTP/1.0 200 OK\r\nServer: x\r\n\r\npart one, ").Pause(80).Send("part two");
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url()), "part one, part two");
}

TEST(HttpClientResponse, ChunkedBodyIsJoinedAndEachChunkIsOneWorkBegin) {
  TScriptedServer server;
  server.NextConnection().Expect().Drip(
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6 ; ext\r\n world\r\n0\r\n\r\n", 1);
  THttpClient client;
  std::vector<std::int64_t> begins;
  client.OnWorkBegin = [&](TWorkMode mode, std::int64_t expected) {
    EXPECT_EQ(mode, TWorkMode::Read);
    begins.push_back(expected);
  };
  EXPECT_EQ(GetText(client, server.Url()), "hello world");
  EXPECT_EQ(begins, (std::vector<std::int64_t>{5, 6}));
}

TEST(HttpClientResponse, NonHexChunkSizeIsAFailureNotTheEndOfTheBody) {
  TScriptedServer server;
  server.Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\nignored\r\n");
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::MalformedResponse);
  EXPECT_EQ(sink.Data(), "abc");
}

TEST(HttpClientResponse, BodyCutShortByTheServerIsAFailure) {
  TScriptedServer server;
  server.Reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::ConnectionFailure);
  EXPECT_EQ(client.ResponseCode(), 200);
}

TEST(HttpClientResponse, ContinuedHeaderLinesAndHundredContinue) {
  TScriptedServer server;
  server.Reply(
      "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\n"
      "HTTP/1.1 200 Fine\r\nX-Long: first\r\n\tsecond\r\n  third\r\nContent-Length: 2\r\n\r\nok");
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url()), "ok");
  EXPECT_EQ(client.ResponseText(), "HTTP/1.1 200 Fine");
  EXPECT_EQ(client.ResponseHeader("x-long"), "first second third");
  EXPECT_EQ(client.ResponseHeader("X-Early"), "");
}

TEST(HttpClientResponse, NoContentAndZeroLengthHaveNoBody) {
  TScriptedServer server;
  server.NextConnection()
      .Expect()
      .Send("HTTP/1.1 204 No Content\r\n\r\n")
      .Expect()
      .Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
      .Expect()
      .Send(Ok("third"));
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url("/1")), "");
  EXPECT_EQ(client.ResponseCode(), 204);
  EXPECT_EQ(GetText(client, server.Url("/2")), "");
  EXPECT_EQ(GetText(client, server.Url("/3")), "third");
  EXPECT_EQ(server.ConnectionCount(), 1);  // all three on the kept connection
}

TEST(HttpClientResponse, OverlongLinesAndHeadsFail) {
  TScriptedServer server;
  server.Reply("HTTP/1.1 200 OK\r\nX: " + std::string(16400, 'a') + "\r\n\r\n");
  server.Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(17000, '0') + "1\r\n");
  std::string manyHeaders;
  for (int i = 0; i < 300; ++i) manyHeaders += "X-" + std::to_string(i) + ": " + std::string(1000, 'v') + "\r\n";
  server.Reply("HTTP/1.1 200 OK\r\n" + manyHeaders + "\r\n");
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::LineTooLong);
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::LineTooLong);
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::LineTooLong);
}

TEST(HttpClientResponse, LineOfExactlyTheLimitIsAccepted) {
  TScriptedServer server;
  const std::string header = "X: " + std::string(16384 - 3, 'a');
  server.Reply("HTTP/1.1 200 OK\r\n" + header + "\r\nContent-Length: 1\r\n\r\nz");
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url()), "z");
}

TEST(HttpClientResponse, ServerClosingBeforeTheHeadEndsIsAConnectionFailure) {
  TScriptedServer server;
  server.NextConnection().Expect().Send("HTTP/1.1 200 OK\r\nContent-");
  server.NextConnection().Expect();
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::ConnectionFailure);
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::ConnectionFailure);
}

TEST(HttpClientResponse, PostReplyHeldInMemoryIsCapped) {
  auto connector = std::make_unique<TMemoryConnector>();
  connector->AddReply("HTTP/1.0 200 OK\r\n\r\n" + std::string(THttpClient::kMaxHeldReply + 1, 'x'));
  THttpClient client(std::move(connector));
  TMemoryStream body("field");
  EXPECT_EQ(KindOf([&] { client.Post("http://example.com/p", body, "text/plain"); }),
            THttpErrorKind::ResponseTooLarge);
}

// Status handling ----------------------------------------------------------

TEST(HttpClientStatus, NotFoundRaisesProtocolErrorWithStatusAndBody) {
  TScriptedServer server;
  server.Reply(Reply("404 Not Found", "no such page"));
  THttpClient client;
  TMemoryStream sink;
  try {
    client.Get(server.Url("/missing"), sink);
    FAIL() << "no failure";
  } catch (const HttpProtocolError& e) {
    EXPECT_EQ(e.ErrorCode(), 404);
    EXPECT_EQ(e.StatusLine(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(e.Body(), "no such page");
  }
  EXPECT_EQ(client.ResponseText(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(sink.Size(), 0);
}

TEST(HttpClientStatus, UnreadableStatusCodeIsMinusOneAndAFailure) {
  TScriptedServer server;
  server.Reply("HTTP/1.1 abc Weird\r\nContent-Length: 0\r\n\r\n");
  server.Reply("HTTP/1.1 304 Not Modified\r\n\r\n");
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::Protocol);
  EXPECT_EQ(client.ResponseCode(), -1);
  // The scripted server closes after each reply; a fresh connection keeps the
  // second request clear of that close.
  client.Disconnect();
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::Protocol);
  EXPECT_EQ(client.ResponseCode(), 304);
}

TEST(HttpClientStatus, SilentErrorBodyTimesOutAfterTwoSeconds) {
  TScriptedServer server;
  server.NextConnection().Expect().Send("HTTP/1.1 500 Oops\r\nContent-Length: 10\r\n\r\nabc").Silence();
  THttpClient client;
  TMemoryStream sink;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::ReadTimeout);
  EXPECT_GE(ElapsedMs(start), 1900);
  EXPECT_EQ(client.ResponseText(), "HTTP/1.1 500 Oops");
}

// Redirects ----------------------------------------------------------------

TEST(HttpClientRedirect, RelativeLocationResolvesAgainstTheDirectory) {
  TScriptedServer server;
  server.NextConnection()
      .Expect()
      .Send(Reply("302 Found", "moved", "Location: next.html\r\n"))
      .Expect()
      .Send(Reply("302 Found", "", "Location: ../b/./c.html?q=/x\r\n"))
      .Expect()
      .Send(Ok("final"));
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url("/a/page.html")), "final");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_THAT(requests[1], StartsWith("GET /a/next.html HTTP/1.1\r\n"));
  EXPECT_THAT(requests[2], StartsWith("GET /b/c.html?q=/x HTTP/1.1\r\n"));
}

TEST(HttpClientRedirect, LocationNamingAnotherHostIsFollowedThere) {
  TScriptedServer first, second;
  first.Reply(Reply("301 Moved", "", "Location: " + second.Url("/there") + "\r\n"));
  second.Reply(Ok("arrived"));
  THttpClient client;
  EXPECT_EQ(GetText(client, first.Url("/here")), "arrived");
  ASSERT_EQ(second.Requests().size(), 1u);
  EXPECT_THAT(second.Requests()[0], HasSubstr("Host: " + HostOf(second) + "\r\n"));
}

TEST(HttpClientRedirect, LoopStopsAfterFifteenRequestsWithoutErrorAndEmptySink) {
  TScriptedServer server;
  auto& script = server.NextConnection();
  for (int i = 0; i < 20; ++i) script.Expect().Send(Reply("302 Found", "loop body", "Location: /loop\r\n"));
  THttpClient client;
  TMemoryStream sink("prefix:");
  sink.Seek(0, TSeekOrigin::End);
  client.Get(server.Url("/loop"), sink);
  EXPECT_EQ(sink.Data(), "prefix:");
  EXPECT_TRUE(server.WaitForRequests(15));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.Requests().size(), 15u);
}

TEST(HttpClientRedirect, LocationOnA200IsFollowedAndFileSinkHoldsOnlyTheFinalBody) {
  TScriptedServer server;
  server.NextConnection()
      .Expect()
      .Send(Ok(std::string(5000, 'r'), "Location: /real\r\n"))
      .Expect()
      .Send(Ok("real body"));
  const std::string path = ::testing::TempDir() + "halvane_redirect_sink_" + std::to_string(::getpid());
  {
    TFileStream file(path, TFileMode::Create);
    THttpClient client;
    client.Get(server.Url("/start"), file);
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "real body");
  std::remove(path.c_str());
}

TEST(HttpClientRedirect, PostIsSentAgainWithTheSameBody) {
  TScriptedServer server;
  server.Reply(Reply("302 Found", "", "Location: /second.php\r\n"));
  server.Reply(Ok("OK"));
  THttpClient client;
  TMultipartBody body;
  body.AddField("a", "1");
  EXPECT_EQ(client.Post(server.Url("/first.php"), body, body.ContentType()), "OK");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[1], StartsWith("POST /second.php HTTP/1.0\r\n"));
  EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n")), requests[1].substr(requests[1].find("\r\n\r\n")));
}

TEST(HttpClientRedirect, SilentRedirectBodyIsGivenUpAfterFourSeconds) {
  TScriptedServer server;
  server.NextConnection().Expect().Send("HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 50\r\n\r\n").Silence();
  server.Reply(Ok("b"));
  THttpClient client;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetText(client, server.Url("/a")), "b");
  EXPECT_GE(ElapsedMs(start), 3900);
}

// Cookies ------------------------------------------------------------------

TEST(HttpClientCookies, StoredCookiesGoBackByPathAndExpiry) {
  TScriptedServer server;
  server.NextConnection()
      .Expect()
      .Send(Ok("", "Set-Cookie: sid=abc\r\nSet-Cookie: deep=1; Path=/x/\r\n"
                   "Set-Cookie: old=1; Expires=Thu, 01 Jan 1998 00:00:00 GMT\r\n"
                   "Set-Cookie: gone=1; Max-Age=0\r\n"))
      .Expect()
      .Send(Ok(""))
      .Expect()
      .Send(Ok(""));
  THttpClient client;
  GetText(client, server.Url("/start"));
  GetText(client, server.Url("/x/page"));
  GetText(client, server.Url("/y/page"));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_THAT(requests[0], Not(HasSubstr("Cookie")));
  EXPECT_THAT(requests[1], HasSubstr("\r\nCookie: deep=1; sid=abc\r\n"));
  EXPECT_THAT(requests[2], HasSubstr("\r\nCookie: sid=abc\r\n"));
}

// Connection reuse ---------------------------------------------------------

TEST(HttpClientConnection, KeptUnlessCloseAndDisconnectStartsAfresh) {
  TScriptedServer server;
  server.NextConnection().Expect().Send(Ok("1")).Expect().Send(Ok("2", "Connection: close\r\n"));
  server.NextConnection().Expect().Send(Ok("3")).Silence();
  server.NextConnection().Expect().Send(Ok("4"));
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url("/1")), "1");
  EXPECT_EQ(GetText(client, server.Url("/2")), "2");
  EXPECT_EQ(GetText(client, server.Url("/3")), "3");
  client.Disconnect();
  EXPECT_EQ(GetText(client, server.Url("/4")), "4");
  EXPECT_EQ(server.ConnectionCount(), 3);
}

TEST(HttpClientConnection, ConnectionClosedByTheServerWhileIdleIsNotReused) {
  TScriptedServer server;
  server.Reply(Ok("1"));  // the server closes after this reply, without saying so
  server.Reply(Ok("2"));
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url("/1")), "1");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(GetText(client, server.Url("/2")), "2");
}

// Progress, pump and cancellation -------------------------------------------

TEST(HttpClientProgress, KnownLengthBodyClimbsToItsLength) {
  TScriptedServer server;
  const std::string body(100000, 'b');
  server.Reply(Ok(body));
  THttpClient client;
  std::vector<std::string> events;
  std::int64_t last = 0;
  client.OnWorkBegin = [&](TWorkMode, std::int64_t n) { events.push_back("begin " + std::to_string(n)); };
  client.OnWork = [&](TWorkMode, std::int64_t n) {
    EXPECT_GT(n, last);
    last = n;
  };
  client.OnWorkEnd = [&](TWorkMode) { events.push_back("end"); };
  EXPECT_EQ(GetText(client, server.Url()).size(), body.size());
  EXPECT_EQ(events, (std::vector<std::string>{"begin 100000", "end"}));
  EXPECT_EQ(last, 100000);
}

TEST(HttpClientProgress, PostBodyIsOneWriteBeginWithItsSize) {
  TScriptedServer server;
  server.Reply(Ok("OK"));
  THttpClient client;
  std::vector<std::string> events;
  client.OnWorkBegin = [&](TWorkMode m, std::int64_t n) {
    events.push_back(std::string(m == TWorkMode::Write ? "w" : "r") + std::to_string(n));
  };
  client.OnWork = [&](TWorkMode m, std::int64_t n) {
    if (m == TWorkMode::Write) events.push_back("w@" + std::to_string(n));
  };
  TMemoryStream body(std::string(40000, 'p'));
  client.Post(server.Url(), body, "application/octet-stream");
  EXPECT_EQ(events, (std::vector<std::string>{"w40000", "w@32768", "w@40000", "r2"}));
}

TEST(HttpClientCancel, DisconnectFromAProgressHandlerEndsTheTransfer) {
  TScriptedServer server;
  server.NextConnection().Expect().Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" +
                                        std::string(1000, 'x')).Silence();
  THttpClient client;
  client.OnWork = [&](TWorkMode, std::int64_t) { client.Disconnect(); };
  const auto start = std::chrono::steady_clock::now();
  // Ends a transfer the handler failed to end, so the failure shows at once.
  client.SetAbortCheck([&] { return ElapsedMs(start) > 3000; });
  TMemoryStream sink;
  EXPECT_NO_THROW(client.Get(server.Url(), sink));  // a normal end with what came so far
  EXPECT_LT(ElapsedMs(start), 2000);
  EXPECT_GT(sink.Size(), 0);
  EXPECT_LT(sink.Size(), 1000000);
}

TEST(HttpClientCancel, AbortCheckEndsTheWaitOnASilentServer) {
  TScriptedServer server;
  server.NextConnection().Expect().Silence();
  THttpClient client;
  const auto start = std::chrono::steady_clock::now();
  client.SetAbortCheck([&] { return ElapsedMs(start) > 200; });
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::Aborted);
  EXPECT_LT(ElapsedMs(start), 2000);
}

TEST(HttpClientCancel, PumpRunsOnTheInterfaceThreadAndItsDisconnectEndsTheWait) {
  TScriptedServer server;
  server.NextConnection().Expect().Send("HTTP/1.1 200 OK\r\n").Silence();
  THttpClient client;
  int pumps = 0;
  const auto start = std::chrono::steady_clock::now();
  client.SetEventPump(
      [&] {
        ++pumps;
        if (ElapsedMs(start) > 300) client.Disconnect();
      },
      std::this_thread::get_id());
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url(), sink); }), THttpErrorKind::Aborted);
  EXPECT_GE(pumps, 4);
  EXPECT_LT(ElapsedMs(start), 2500);
}

TEST(HttpClientCancel, PumpIsNotCalledOffTheInterfaceThread) {
  TScriptedServer server;
  server.NextConnection().Expect().Pause(200).Send(Ok("late"));
  THttpClient client;
  int pumps = 0;
  std::thread other([] {});
  const std::thread::id otherId = other.get_id();
  other.join();
  client.SetEventPump([&] { ++pumps; }, otherId);
  EXPECT_EQ(GetText(client, server.Url()), "late");
  EXPECT_EQ(pumps, 0);
}

TEST(HttpClientCancel, DisconnectFromAnotherThreadEndsAWorkerWait) {
  TScriptedServer server;
  server.NextConnection().Expect().Silence();
  THttpClient client;
  THttpErrorKind kind = THttpErrorKind::Busy;
  std::thread worker([&] {
    TMemoryStream sink;
    kind = KindOf([&] { client.Get(server.Url(), sink); });
  });
  ASSERT_TRUE(server.WaitForRequests(1));
  const auto start = std::chrono::steady_clock::now();
  client.Disconnect();
  worker.join();
  EXPECT_EQ(kind, THttpErrorKind::Aborted);
  EXPECT_LT(ElapsedMs(start), 2000);
}

TEST(HttpClientCancel, NestedRequestFromThePumpIsRefusedAsBusy) {
  TScriptedServer server;
  server.NextConnection().Expect().Pause(150).Send(Ok("outer"));
  THttpClient client;
  THttpErrorKind nested = THttpErrorKind::Protocol;
  bool tried = false;
  client.SetEventPump(
      [&] {
        if (tried) return;
        tried = true;
        TMemoryStream sink;
        nested = KindOf([&] { client.Get(server.Url("/nested"), sink); });
      },
      std::this_thread::get_id());
  EXPECT_EQ(GetText(client, server.Url()), "outer");
  EXPECT_EQ(nested, THttpErrorKind::Busy);
}

}  // namespace
}  // namespace halvane

namespace halvane {
namespace {

// A connect that never completes: the connector keeps calling the slice.
class TPendingConnector : public TConnector {
 public:
  std::unique_ptr<TConnection> Connect(const std::string&, int, const TWaitSlice& slice) override {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++slices;
      slice();
    }
  }
  int slices = 0;
};

TEST(HttpClientCancel, PendingConnectPumpsAndEndsOnAbort) {
  auto connector = std::make_unique<TPendingConnector>();
  TPendingConnector& pending = *connector;
  THttpClient client(std::move(connector));
  int pumps = 0;
  client.SetEventPump([&] { ++pumps; }, std::this_thread::get_id());
  client.SetAbortCheck([&] { return pumps >= 5; });
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get("http://192.0.2.1/", sink); }), THttpErrorKind::Aborted);
  EXPECT_EQ(pumps, 5);
  EXPECT_EQ(pending.slices, 6);  // the sixth finds the abort before pumping
}

TEST(HttpClientCancel, TricklingHeadStillPumpsAtLeastEverySlice) {
  TScriptedServer server;
  server.NextConnection().Expect().Drip("HTTP/1.1 200 OK\r\nX-Slow: abcdefghijklmnopqrst\r\nContent-Length: 1\r\n\r\nz", 10);
  THttpClient client;
  int pumps = 0;
  client.SetEventPump([&] { ++pumps; }, std::this_thread::get_id());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetText(client, server.Url()), "z");
  // Bytes arrive every 10 ms, so no slice is empty; the pump runs all the same.
  EXPECT_GE(pumps, static_cast<int>(ElapsedMs(start) / 50) - 2);
  EXPECT_GE(pumps, 5);
}

TEST(HttpClientConnection, PostClosesTheOpenConnectionAndKeepsOnlyOnKeepAlive) {
  TScriptedServer server;
  server.NextConnection().Expect().Send(Ok("get")).Silence();
  server.NextConnection().Expect().Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK").Silence();
  server.NextConnection()
      .Expect()
      .Send("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 3\r\n\r\nOK2")
      .Expect()
      .Send(Ok("after"));
  THttpClient client;
  EXPECT_EQ(GetText(client, server.Url("/g")), "get");
  TMemoryStream body("x");
  EXPECT_EQ(client.Post(server.Url("/p"), body, "text/plain"), "OK");
  EXPECT_EQ(client.Post(server.Url("/p"), body, "text/plain"), "OK2");
  EXPECT_EQ(GetText(client, server.Url("/after")), "after");
  EXPECT_EQ(server.ConnectionCount(), 3);
}

TEST(HttpClientRedirect, RedirectToHttpsFailsAsRefused) {
  TScriptedServer server;
  server.Reply(Reply("302 Found", "", "Location: https://127.0.0.1/secure\r\n"));
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url("/"), sink); }), THttpErrorKind::HttpsRefused);
  EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(HttpClientRedirect, RedirectStatusWithoutLocationIsAFailure) {
  TScriptedServer server;
  server.Reply(Reply("302 Found", "nowhere"));
  THttpClient client;
  TMemoryStream sink;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url("/"), sink); }), THttpErrorKind::Protocol);
  EXPECT_EQ(client.ResponseCode(), 302);
}

TEST(HttpClientProgress, BodyReadUntilCloseBeginsWithZero) {
  TScriptedServer server;
  server.Reply("HTTP/1.0 200 OK\r\n\r\nuntil close");
  THttpClient client;
  std::vector<std::int64_t> begins;
  client.OnWorkBegin = [&](TWorkMode, std::int64_t n) { begins.push_back(n); };
  EXPECT_EQ(GetText(client, server.Url()), "until close");
  EXPECT_EQ(begins, (std::vector<std::int64_t>{0}));
}

}  // namespace
}  // namespace halvane
