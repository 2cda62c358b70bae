/*
 * Turns PNG and JPEG bytes into rows of four-byte RGBA pixels, turns such pixels back into bytes,
 * and resamples them to another size. The public functions check their input, then hand it to
 * helpers that deal with libpng or libjpeg. In the encoders and the JPEG decoder a library error
 * jumps back to a setjmp point, where the library's state is released and false returned. The
 * public functions turn that false into nullopt or an empty string. Nothing is kept from one call
 * to the next.
 */
#include "platform/image/ImageCodec.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace net {

namespace {

// Refuses pictures whose pixels would not fit in a sane amount of memory.
constexpr long long kMaxPixels = 40LL * 1000 * 1000;

// The length is tested first, so input shorter than the signature is never read past its end.
bool isPNG(std::string_view b) { return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool isJPEG(std::string_view b) { return b.size() >= 3 && std::memcmp(b.data(), "\xFF\xD8\xFF", 3) == 0; }

// Uses libpng's simplified reader in two steps: the begin call reads only the header, so the size
// can be refused before memory is taken for the pixels.
std::optional<ui::Image> decodePNG(std::string_view bytes) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return std::nullopt;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (static_cast<long long>(img.width) * img.height > kMaxPixels || img.width == 0 || img.height == 0) {
        png_image_free(&img);
        return std::nullopt;
    }
    // Whatever the file holds (palette, grey, no alpha), libpng converts it to this format, so the
    // buffer is always four bytes a pixel.
    img.format = PNG_FORMAT_RGBA;
    ui::Image out(static_cast<int>(img.width), static_cast<int>(img.height));
    // A row stride of 0 means tightly packed rows, here width * 4 bytes. On success libpng frees
    // its reading state itself, so the normal path has no png_image_free.
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return std::nullopt;
    }
    return out;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, and jpegFail casts that
// pointer to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, since libjpeg
// does not expect to go on after an error.
void jpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(err->jump, 1);
}

// Keeps libjpeg's warnings and trace messages off stderr; they do not stop the work.
void jpegQuiet(j_common_ptr, int) {}

// Kept apart from the setjmp frame so that no object with a destructor lives across it.
bool decodeJPEGInto(std::string_view bytes, ui::Image& out) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    // Reached a second time, with a non-zero value, when jpegFail jumps. By then out may be partly
    // filled, so the caller must drop it on false.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (static_cast<long long>(info.image_width) * info.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has to be set after the header is read, which chooses a default, and before decompression
    // starts. JPEG carries no alpha, so libjpeg-turbo fills the fourth byte with 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    // libjpeg advances output_scanline as it delivers rows, so the target row is worked out afresh
    // on each turn.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgba.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Compresses into memory that libjpeg allocates, because *buffer comes in null. After success the
// bytes belong to the caller, who releases them with std::free.
bool encodeJPEGInto(const ui::Image& image, int quality, unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;  // JPEG has no alpha
    // The defaults depend on the input colour space, so they come after it; the quality then
    // changes the tables the defaults set up.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(image.rgba.data() +
                                         static_cast<std::size_t>(info.next_scanline) * image.width * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// libpng requires that an error handler does not return; this one jumps to the setjmp in
// encodePNGInto.
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

// Receives each piece of the file and appends it to the string given to png_set_write_fn. An
// exception must not unwind through libpng's C frames, so a failed append becomes a libpng error.
void pngAppend(png_structp png, png_bytep data, png_size_t size) {
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

// Nothing to flush in a string. The function is still needed: given null, libpng would use its
// own, which takes the io pointer for a FILE.
void pngFlush(png_structp) {}

// One pass at zlib's fastest level with the "up" filter alone: snapshots of whole screens
// are written often, and this takes a small part of the time of the default level with
// the adaptive filter choice for files about a third larger. With a row buffer (three
// bytes a pixel) the picture is written without its alpha channel.
bool encodePNGInto(const ui::Image& image, std::uint8_t* rgbRow, std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, pngAppend, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 rgbRow ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    // Each byte is stored as its difference from the byte above, so areas that repeat from row to
    // row become runs of zeros, which compress well even at level 1.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.rgba.data() + static_cast<std::size_t>(y) * stride;
        if (!rgbRow) {
            png_write_row(png, const_cast<png_bytep>(row));
            continue;
        }
        // Packs four bytes into three, dropping every fourth: R G B A R G B A becomes R G B R G B.
        // This out is the row cursor and hides the string parameter.
        std::uint8_t* out = rgbRow;
        for (const std::uint8_t* in = row; in < row + stride; in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        png_write_row(png, rgbRow);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Pixel loops walk raw pointers: they stay quick in unoptimised builds too.
bool isOpaque(const ui::Image& image) {
    const std::uint8_t* end = image.rgba.data() + image.rgba.size();
    for (const std::uint8_t* alpha = image.rgba.data() + 3; alpha < end; alpha += 4)
        if (*alpha != 255) return false;
    return true;
}

// The encoders and scaleImage walk rows by raw pointer, so the buffer has to hold exactly width *
// height * 4 bytes before they start.
bool valid(const ui::Image& image) {
    return !image.empty() && image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

}  // namespace

std::optional<ui::Image> decodeImage(std::string_view bytes) {
    if (isPNG(bytes)) return decodePNG(bytes);
    if (isJPEG(bytes)) {
        ui::Image out;
        if (decodeJPEGInto(bytes, out)) return out;
    }
    return std::nullopt;
}

std::string encodeJPEG(const ui::Image& image, double quality) {
    if (!valid(image)) return {};
    // Rounded, not cut off: 0.29 * 100 is 28.999999999999996 in a double and would otherwise
    // become 28.
    const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string out;
    if (encodeJPEGInto(image, q, &buffer, &size) && buffer) out.assign(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string encodePNG(const ui::Image& image) {
    if (!valid(image)) return {};
    // Screens have no transparency: they go out as RGB, a quarter less to compress.
    std::vector<std::uint8_t> rgbRow(isOpaque(image) ? static_cast<std::size_t>(image.width) * 3 : 0);
    std::string out;
    // A first guess at the compressed size that saves early regrowth; the string still grows when
    // the file is larger.
    out.reserve(image.rgba.size() / 16);
    if (!encodePNGInto(image, rgbRow.empty() ? nullptr : rgbRow.data(), &out)) return {};
    return out;
}

// Each target pixel covers a rectangle of the source and takes the average of the pixels under it,
// weighted by the area covered. From 3 pixels to 2, sx is 1.5: target 0 covers 0 to 1.5, so source
// pixel 0 weighs 1 and pixel 1 weighs 0.5. When enlarging, a rectangle may lie inside one pixel,
// which is then simply copied.
ui::Image scaleImage(const ui::Image& image, int width, int height) {
    if (width <= 0 || height <= 0 || !valid(image)) return ui::Image();
    ui::Image out(width, height, image.scale);
    const double sx = static_cast<double>(image.width) / width;
    const double sy = static_cast<double>(image.height) / height;
    for (int y = 0; y < height; ++y) {
        // The upper edge is held to the image: rounding in (y + 1) * sy could pass it slightly,
        // and ceil would then reach a row that does not exist.
        const double y0 = y * sy, y1 = std::min<double>(image.height, (y + 1) * sy);
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = std::min<double>(image.width, (x + 1) * sx);
            // Area average in premultiplied space, so transparent pixels add no colour.
            double acc[4] = {0, 0, 0, 0}, total = 0;
            for (int iy = static_cast<int>(y0); iy < std::ceil(y1); ++iy) {
                const double wy = std::min<double>(iy + 1, y1) - std::max<double>(iy, y0);
                if (wy <= 0) continue;
                for (int ix = static_cast<int>(x0); ix < std::ceil(x1); ++ix) {
                    const double wx = std::min<double>(ix + 1, x1) - std::max<double>(ix, x0);
                    if (wx <= 0) continue;
                    const double w = wx * wy;
                    const std::uint8_t* p = image.pixel(ix, iy);
                    const double a = p[3] / 255.0;
                    acc[0] += p[0] * a * w;
                    acc[1] += p[1] * a * w;
                    acc[2] += p[2] * a * w;
                    acc[3] += p[3] * w;
                    total += w;
                }
            }
            std::uint8_t* q = out.pixel(x, y);
            if (total <= 0) continue;
            // Alpha is the plain average, and the colour is divided by it again to undo the
            // premultiplication. An opaque pixel with red 255 beside a clear one, equally
            // weighted, gives alpha 127.5 and red 127.5 / 0.5 = 255: half transparent, but not
            // darkened.
            const double alpha = acc[3] / total;
            for (int c = 0; c < 3; ++c)
                q[c] = alpha > 0 ? static_cast<std::uint8_t>(
                                       std::clamp(std::lround(acc[c] / total / (alpha / 255.0)), 0L, 255L))
                                 : 0;
            q[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
        }
    }
    return out;
}

}  // namespace net
