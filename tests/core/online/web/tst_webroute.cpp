// SPDX-License-Identifier: GPL-3.0-or-later
// A request goes to its server or to the system's proxy, and nothing in an address gets into its head. A redirect leads
// to an address of the web that is no less secure, or tells why not.
#include "core/online/web/webroute.h"
#include "support/cddbtest.h"

#include <QTest>

using namespace ravlin;
using namespace ravlin::test;
using namespace Qt::StringLiterals;

class TestWebRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { leaveProxiesOut(); }
    void cleanup() { leaveProxiesOut(); }

    void requests_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("host");
        const auto row = [](const char *address, const char *target, const char *host) {
            QTest::newRow(address) << QString::fromUtf8(address) << QByteArray(target) << QByteArray(host);
        };
        row("http://up.example", "/", "up.example");
        row("http://up.example/a b?c=d e#f", "/a%20b?c=d%20e", "up.example");
        row("http://up.example:8080/%0D%0AX:%20y", "/%0D%0AX:%20y", "up.example:8080");
        row("https://[::1]:1/a", "/a", "[::1]:1");
        row("http://\u00fcp.example/\u00fc", "/%C3%BC", "xn--p-dha.example");
        row("http://up.example?a", "/?a", "up.example");
    }
    void requests()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, host);
        const WebRoute route = routeTo(QUrl(address), {});
        QVERIFY(!route.hasProxy);
        QCOMPARE(route.isEncrypted, address.startsWith(u"https"_s));
        const QList<QByteArray> lines = route.head.split('\n');
        QCOMPARE(lines[0], "GET " + target + " HTTP/1.1\r");
        QCOMPARE(lines[1], "Host: " + host + "\r");
        QVERIFY(lines.contains("Accept-Encoding: identity\r"));
        QVERIFY(lines.contains("Connection: close\r"));
        QVERIFY(route.head.endsWith("\r\n\r\n"));
        QCOMPARE(lines.size(), 8);
    }

    void ports()
    {
        QCOMPARE(routeTo(QUrl(u"http://up.example"_s), {}).port, 80);
        QCOMPARE(routeTo(QUrl(u"https://up.example"_s), {}).port, 443);
        QCOMPARE(routeTo(QUrl(u"https://up.example:99"_s), {}).port, 99);
        QCOMPARE(routeTo(QUrl(u"https://[::1]/"_s), {}).host, u"::1"_s);
    }

    void proxies()
    {
        qputenv("http_proxy", "http://me:secret@proxy.example:3128");
        qputenv("https_proxy", "http://proxy.example:3129");
        const WebRoute plain = routeTo(QUrl(u"http://up.example/a#b"_s), {});
        QVERIFY(plain.hasProxy);
        QCOMPARE(plain.host, u"proxy.example"_s);
        QCOMPARE(plain.port, 3128);
        QCOMPARE(plain.proxy.type(), QNetworkProxy::NoProxy);
        QVERIFY(plain.head.startsWith("GET http://up.example/a HTTP/1.1\r\nHost: up.example\r\n"));
        QVERIFY(plain.head.contains("\r\nProxy-Authorization: Basic bWU6c2VjcmV0\r\n"));
        const WebRoute encrypted = routeTo(QUrl(u"https://up.example/a"_s), {});
        QVERIFY(encrypted.hasProxy);
        QCOMPARE(encrypted.host, u"up.example"_s);
        QCOMPARE(encrypted.port, 443);
        QCOMPARE(encrypted.proxy.hostName(), u"proxy.example"_s);
        QVERIFY(encrypted.head.startsWith("GET /a HTTP/1.1\r\n"));
        QVERIFY(!encrypted.head.contains("Proxy-"));
        QVERIFY(!routeTo(QUrl(u"http://localhost/"_s), {}).hasProxy);
        QVERIFY(routeTo(QUrl(u"http://localhost/"_s), {.usesProxyForThisComputer = true}).hasProxy);
        QVERIFY(!routeTo(QUrl(u"http://up.example/"_s), {.ignoresProxy = true}).hasProxy);
    }

    void redirects_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("goal");
        const auto row = [](const char *location, const char *goal) {
            QTest::newRow(location) << QByteArray(location) << QString::fromLatin1(goal);
        };
        row("/x", "https://up.example/x");
        row("x?y", "https://up.example/a/x?y");
        row("//other.example/x", "https://other.example/x");
        row("https://other.example:1/x", "https://other.example:1/x");
    }
    void redirects()
    {
        QFETCH(QByteArray, location);
        QFETCH(QString, goal);
        QCOMPARE(redirectGoal(QUrl(u"https://up.example/a/b"_s), location).value().toString(), goal);
    }

    void redirectsThatAreNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<WebFailureKind>("kind");
        using enum WebFailureKind;
        QTest::newRow("nowhere") << QByteArray() << BadRedirect;
        QTest::newRow("no address") << QByteArray("http://[") << BadRedirect;
        QTest::newRow("no host") << QByteArray("https:///x") << BadRedirect;
        QTest::newRow("password") << QByteArray("https://me:x@up.example/") << BadRedirect;
        QTest::newRow("not encrypted") << QByteArray("http://up.example/x") << InsecureRedirect;
        QTest::newRow("file") << QByteArray("file:///etc/hostname") << ForeignRedirect;
        QTest::newRow("data") << QByteArray("data:,x") << ForeignRedirect;
        QTest::newRow("ftp") << QByteArray("ftp://up.example/x") << ForeignRedirect;
        QTest::newRow("script") << QByteArray("javascript:x") << ForeignRedirect;
    }
    void redirectsThatAreNotFollowed()
    {
        QFETCH(QByteArray, location);
        QFETCH(WebFailureKind, kind);
        const WebFailure failure = redirectGoal(QUrl(u"https://up.example/a/b"_s), location).error();
        QCOMPARE(failure.kind, kind);
        QCOMPARE(failure.detail, QString::fromLatin1(location));
    }

    void anUnencryptedAddressMayLeadToAnyOfTheWeb()
    {
        const QUrl from(u"http://up.example/"_s);
        QVERIFY(redirectGoal(from, "http://up.example/x"));
        QVERIFY(redirectGoal(from, "https://up.example/x"));
    }

    void whatIsShownOfAnAddress()
    {
        const QByteArray address = "file:///a\xe2\x80\xae" + QByteArray(1000, 'x');
        const QString shown = redirectGoal(QUrl(u"http://up.example/"_s), address).error().detail;
        QVERIFY(shown.size() <= 200);
        QVERIFY(!shown.contains(QChar(0x202E)));
    }
};

QTEST_GUILESS_MAIN(TestWebRoute)
#include "tst_webroute.moc"
