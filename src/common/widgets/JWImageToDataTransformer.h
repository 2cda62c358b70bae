#pragma once
// A value transformer between an image and its PNG bytes, both ways.
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

class JWImageToDataTransformer {
public:
    static bool allowsReverseTransformation() { return true; }
    static fnd::Value::Kind transformedValueClass() { return fnd::Value::Kind::Bytes; }

    // The PNG encoding; nothing for a missing image or one without pixels.
    std::optional<fnd::Bytes> transformedValue(const ui::ImagePtr& image) const;
    // The image decoded from PNG (or JPEG) bytes; nullptr when they do not decode.
    ui::ImagePtr reverseTransformedValue(const fnd::Bytes& bytes) const;
};
