#include "platform/FakePlatform.h"
#include "web/WebEndpoints.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WebEndpointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedOverride_ = qgetenv("VANTORA_SERVICE_URL");
        qunsetenv("VANTORA_SERVICE_URL");
        FakePlatform::install(folder_.path());
    }
    void TearDown() override
    {
        if (!savedOverride_.isEmpty())
            qputenv("VANTORA_SERVICE_URL", savedOverride_);
        Platform::setUserDefaults(nullptr);
    }
    void setAddress(const WebEndpoint& endpoint, const QString& address)
    {
        Platform::userDefaults().setString(QString::fromLatin1(endpoint.settingKey), address);
    }

    QTemporaryDir folder_;
    QByteArray savedOverride_;
};

} // namespace

TEST_F(WebEndpointsTest, EveryDefaultIsHttps)
{
    for (const WebEndpoint& endpoint : {WebEndpoints::kWebSite, WebEndpoints::kWebServices,
                                        WebEndpoints::kCloudTestServices, WebEndpoints::kCloudStore}) {
        SCOPED_TRACE(endpoint.settingKey);
        const QUrl base = WebEndpoints::base(endpoint);
        EXPECT_EQ(base.scheme(), QStringLiteral("https"));
        EXPECT_EQ(base.toString(), QString::fromLatin1(endpoint.defaultBase));
    }
}

TEST_F(WebEndpointsTest, OnlyHttpsOrTheLoopbackHostIsTakenFromTheSetting)
{
    const struct {
        const char* setting;
        const char* base; // "" = refused
    } rows[] = {
        {"https://queue.example.org", "https://queue.example.org"},
        {"https://queue.example.org:8443/", "https://queue.example.org:8443"},
        {"https://queue.example.org/services/", "https://queue.example.org/services"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:1/", "http://localhost:1"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"  https://padded.example.org  ", "https://padded.example.org"},
        {"http://queue.example.org", ""},
        {"http://127.0.0.1.example.org", ""},
        {"http://192.168.1.4:80", ""},
        {"ftp://127.0.0.1", ""},
        {"https://", ""},
        {"https://user:secret@queue.example.org", ""},
        {"https://queue.example.org/?serialnumber=1", ""},
        {"not an address", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        setAddress(WebEndpoints::kWebServices, QString::fromLatin1(row.setting));
        EXPECT_EQ(WebEndpoints::base(WebEndpoints::kWebServices).toString(), QString::fromLatin1(row.base));
        const QUrl page = WebEndpoints::url(WebEndpoints::kWebServices, QStringLiteral("/page.aspx"));
        EXPECT_EQ(page.isEmpty(), QByteArray(row.base).isEmpty());
    }
}

TEST_F(WebEndpointsTest, TheEnvironmentReplacesDefaultsButNotSettings)
{
    qputenv("VANTORA_SERVICE_URL", "http://127.0.0.1:9/");
    EXPECT_EQ(WebEndpoints::base(WebEndpoints::kWebSite).toString(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(WebEndpoints::base(WebEndpoints::kWebServices).toString(), QStringLiteral("http://127.0.0.1:9"));
    setAddress(WebEndpoints::kWebServices, QStringLiteral("https://queue.example.org"));
    EXPECT_EQ(WebEndpoints::base(WebEndpoints::kWebServices).toString(), QStringLiteral("https://queue.example.org"));
    qputenv("VANTORA_SERVICE_URL", "http://outside.example.org/");
    EXPECT_TRUE(WebEndpoints::base(WebEndpoints::kWebSite).isEmpty());
    qunsetenv("VANTORA_SERVICE_URL");
}

TEST_F(WebEndpointsTest, EncodedTextsStayOneSegmentOrOneValue)
{
    const struct {
        const char* text;
        const char* encoded;
    } rows[] = {
        {"story.txt", "story.txt"},
        {"My Story.txt", "My%20Story.txt"},
        {"../../admin", "..%2F..%2Fadmin"},
        {"a?b#c", "a%3Fb%23c"},
        {"1&serialnumber=2", "1%26serialnumber%3D2"},
        {"50%+more", "50%25%2Bmore"},
        {"Café", "Caf%C3%A9"},
    };
    setAddress(WebEndpoints::kWebServices, QStringLiteral("https://queue.example.org/base/"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const QString encoded = WebEndpoints::encoded(QString::fromUtf8(row.text));
        EXPECT_EQ(encoded, QString::fromLatin1(row.encoded));
        const QUrl page = WebEndpoints::url(WebEndpoints::kWebServices, QStringLiteral("/files/") + encoded,
                                           QStringLiteral("serialnumber=") + encoded);
        // What goes on the wire keeps the encoding: the server reads the same single segment.
        EXPECT_EQ(page.toEncoded(), QByteArray("https://queue.example.org/base/files/") + row.encoded
                                        + "?serialnumber=" + row.encoded);
        EXPECT_EQ(page.path(QUrl::FullyDecoded), QStringLiteral("/base/files/") + QString::fromUtf8(row.text));
    }
}
