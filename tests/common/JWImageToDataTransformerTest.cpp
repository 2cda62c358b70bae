/*
 * Checks that an image survives being turned into PNG bytes and back, and that missing or damaged
 * input gives an empty result in either direction.
 */
#include <gtest/gtest.h>

#include "common/widgets/JWImageToDataTransformer.h"

TEST(JWImageToDataTransformer, PngRoundTrip) {
    auto image = std::make_shared<ui::Image>(2, 1);
    // One opaque pixel and one with alpha 64, so a lost alpha channel or rounded colours would
    // show in the final comparison.
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 128, 255, 64};
    image->rgba.assign(std::begin(pixels), std::end(pixels));

    const JWImageToDataTransformer transformer;
    const std::optional<fnd::Bytes> png = transformer.transformedValue(image);
    ASSERT_TRUE(png);
    ASSERT_GE(png->size(), 8u);
    // A PNG begins with the byte 0x89, followed by the letters P, N and G.
    EXPECT_EQ((*png)[1], 'P');
    const ui::ImagePtr back = transformer.reverseTransformedValue(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 2);
    EXPECT_EQ(back->height, 1);
    EXPECT_EQ(back->rgba, image->rgba);
}

TEST(JWImageToDataTransformer, NothingToTransform) {
    const JWImageToDataTransformer transformer;
    EXPECT_EQ(transformer.transformedValue(nullptr), std::nullopt);
    EXPECT_EQ(transformer.transformedValue(std::make_shared<ui::Image>()), std::nullopt);
    EXPECT_EQ(transformer.reverseTransformedValue({}), nullptr);
    // The first four bytes are right but the signature breaks off after them, so decoding must
    // fail.
    EXPECT_EQ(transformer.reverseTransformedValue({0x89, 'P', 'N', 'G', 1, 2, 3}), nullptr);
    EXPECT_TRUE(JWImageToDataTransformer::allowsReverseTransformation());
}
