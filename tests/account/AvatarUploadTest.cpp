// The avatar upload's own work: the picture goes up as a JPEG of 200 by 200 named after the
// student, and once taken the cached avatar is forgotten and the change posted.
#include "account/AvatarUpload.h"
#include "common/Notifications.h"
#include "facade/MainCalls.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/ImageCache.h"
#include "platform/image/ImageCodec.h"
#include "support/facade/FacadeTestSupport.h"
#include "support/soap/ServiceClientTesting.h"

namespace {

const std::string kOrclPath = "/ORCL/PELXMainService.asmx";

// Both outcomes travel as a successful HTTP answer and differ just in the text of the result
// element, so a refusal here means the school said "false", not that the transfer broke.
testsupport::Answer saved(bool taken) {
    return testsupport::Answer::ok(
        testsupport::soap11Answer("saveFileOfPic", std::string("<saveFileOfPicResult>") + (taken ? "true" : "false") +
                                                       "</saveFileOfPicResult>"),
        "text/xml; charset=utf-8");
}

class AvatarUploadTest : public facadetest::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        // These values have to be set before the key is asked for: the base address and the number
        // 345 together give "head/345.jpg", and the number alone gives the file name.
        facade->setUmcid(345);
        facade->setBname(server.url("/"));
        facade->setPELXMainServiceUrl_ORCL(server.url(kOrclPath));
    }
};

}  // namespace

TEST_F(AvatarUploadTest, TheAvatarGoesUpAsAJpegOf200By200AndTheOldOneIsForgotten) {
    ui::Image picked(640, 480);
    // The bytes repeat only after 251 steps (index 35 gives 245, index 36 gives 1), so the picture
    // has real content and the JPEG comparison below depends on it.
    for (std::size_t i = 0; i < picked.rgba.size(); ++i) picked.rgba[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const std::string key = facade->main().headImageKey();
    EXPECT_EQ(key, server.url("/") + "head/345.jpg");
    auto& cache = net::ImageCache::shared();
    cache.storeImage(std::make_shared<ui::Image>(4, 4), key);
    int posts = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(notification::kHeadImageChanged,
                                                                      [&](const fnd::Notification&) { ++posts; });

    server.enqueueFor(kOrclPath, saved(false));
    EXPECT_FALSE(AvatarUpload::upload(facade->main(), picked));
    EXPECT_TRUE(cache.imageFromDiskCacheForKey(key));  // the call alone changes nothing
    EXPECT_EQ(posts, 0);

    server.enqueueFor(kOrclPath, saved(true));
    EXPECT_TRUE(AvatarUpload::upload(facade->main(), picked));
    // Forgetting the cached picture and posting the change are a step of their own, run after
    // upload has returned true.
    AvatarUpload::uploaded(facade);
    EXPECT_FALSE(cache.imageFromDiskCacheForKey(key));
    EXPECT_EQ(posts, 1);

    // Index 1 is the second request, the accepted one; the refused upload was request 0.
    const auto fields = facadetest::sentOperation(server.requests().at(1).body, "PELXMainService").fields;
    ASSERT_EQ(fields.size(), 3u);
    // The expected bytes come from the same scaling and quality, so this comparison holds as long
    // as the encoder gives equal output for equal input.
    const std::string expectedJpeg = net::encodeJPEG(net::scaleImage(picked, 200, 200), 1.0);
    EXPECT_EQ(fields[0], "binData=" + fnd::base64Encode(expectedJpeg));
    EXPECT_EQ(fields[1], "fileName=345.jpg");
    EXPECT_EQ(fields[2], "mcid=345");
    // Skips the eight characters of "binData=" to decode what was really sent.
    const auto decoded = fnd::base64Decode(fields[0].substr(8));
    ASSERT_TRUE(decoded);
    const auto image = net::decodeImage(std::string(decoded->begin(), decoded->end()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 200);
    EXPECT_EQ(image->height, 200);
}
