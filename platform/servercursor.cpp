/*
 * Builds an X server animated cursor from an AnimatedCursor's frames through xcb and the RENDER
 * extension. make checks the platform, byte order and RENDER version and finds a 32-bit ARGB
 * picture format. It turns each frame into a server cursor, joins them step by step into one
 * animated cursor, and frees the frame cursors. The object keeps the connection and cursor id:
 * showOn sets that id as a window's cursor and the destructor frees it, and both flush so the
 * request leaves at once.
 */
#include "platform/servercursor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <vector>
#include <xcb/render.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

xcb_connection_t* connectionOf(void* connection) {
    return static_cast<xcb_connection_t*>(connection);
}

// The picture format of 32-bit ARGB (A in the top byte), as QImage keeps ARGB32 in memory on a
// little-endian machine; 0 when the server has none.
xcb_render_pictformat_t argb32(xcb_connection_t* c) {
    // xcb allocates the reply, and it is released with free once the search is done; a failed
    // request gives null and no format.
    xcb_render_query_pict_formats_reply_t* reply =
        xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
    if (reply == nullptr)
        return 0;
    xcb_render_pictformat_t found = 0;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(reply); it.rem > 0;
         xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t& f = *it.data;
        const xcb_render_directformat_t& d = f.direct;
        // Only a direct format of depth 32 matches, with every channel eight bits wide and alpha,
        // red, green and blue from the high byte to the low, so that a 0xAARRGGBB word reads as it
        // does in a QImage.
        if (f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == 32 && d.alpha_shift == 24 &&
            d.alpha_mask == 0xFF && d.red_shift == 16 && d.red_mask == 0xFF && d.green_shift == 8 &&
            d.green_mask == 0xFF && d.blue_shift == 0 && d.blue_mask == 0xFF) {
            found = f.id;
            break;
        }
    }
    std::free(reply);
    return found;
}

// One frame as a cursor of the server.
xcb_cursor_t frameCursor(xcb_connection_t* c, xcb_window_t root, xcb_render_pictformat_t format,
                         const QCursor& frame) {
    // RENDER pictures hold premultiplied alpha, so the frame is converted to that layout before
    // its bytes are sent; an empty pixmap gives a null image and no cursor.
    const QImage image =
        frame.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return XCB_CURSOR_NONE;
    const auto w = static_cast<std::uint16_t>(image.width());
    const auto h = static_cast<std::uint16_t>(image.height());
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 32, pixmap, root, w, h);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, w, h, 0, 0, 0, 32,
                  static_cast<std::uint32_t>(image.sizeInBytes()), image.constBits());
    xcb_free_gc(c, gc);
    const xcb_render_picture_t picture = xcb_generate_id(c);
    xcb_render_create_picture(c, picture, pixmap, format, 0, nullptr);
    // Freeing the pixmap drops only its id: the picture made from it keeps it on the server.
    xcb_free_pixmap(c, pixmap);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    const QPoint hot = frame.hotSpot();
    xcb_render_create_cursor(c, cursor, picture, static_cast<std::uint16_t>(hot.x()),
                             static_cast<std::uint16_t>(hot.y()));
    // The cursor holds the picture's image, so the picture's id is no longer needed.
    xcb_render_free_picture(c, picture);
    return cursor;
}

} // namespace

std::unique_ptr<ServerAnimatedCursor> ServerAnimatedCursor::make(const AnimatedCursor& cursor) {
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr || qGuiApp->devicePixelRatio() != 1.0 ||
        cursor.stepFrames.size() < 2)
        return nullptr;
    xcb_connection_t* c = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The frames go as they lie in memory: the server must read them in the same byte order.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return nullptr;
    // Animated cursors came with RENDER 0.8.
    xcb_render_query_version_reply_t* version =
        xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr);
    // Version 0.11 is requested; any 1.x reply, or a 0.x reply from 0.8 up, has CreateAnimCursor.
    // For example, 0.11 passes and 0.7 does not.
    const bool animates =
        version != nullptr && (version->major_version > 0 || version->minor_version >= 8);
    std::free(version);
    if (!animates)
        return nullptr;
    const xcb_render_pictformat_t format = argb32(c);
    if (format == 0)
        return nullptr;
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;

    std::vector<xcb_cursor_t> frames;
    for (const QCursor& frame : cursor.frames)
        frames.push_back(frameCursor(c, root, format, frame));
    std::vector<xcb_render_animcursorelt_t> steps;
    // Each step takes the frame cursor that its stepFrames index names and shows it for the
    // matching stepMs milliseconds. For example, steps {0,1,0} at 100 ms each show two frames over
    // 300 ms.
    for (qsizetype i = 0; i < cursor.stepFrames.size(); ++i)
        steps.push_back({frames[static_cast<std::size_t>(cursor.stepFrames[i])],
                         static_cast<std::uint32_t>(cursor.stepMs[i])});
    const xcb_cursor_t animated = xcb_generate_id(c);
    // The checked request and xcb_request_check make the one round trip that reports whether the
    // server accepted the animated cursor.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_render_create_anim_cursor_checked(
               c, animated, static_cast<std::uint32_t>(steps.size()), steps.data()));
    // The animated cursor holds its frames: they need no names of their own.
    for (const xcb_cursor_t frame : frames)
        if (frame != XCB_CURSOR_NONE)
            xcb_free_cursor(c, frame);
    // The error is released with free, and the flush still sends the frame frees made above.
    if (error != nullptr) {
        std::free(error);
        xcb_flush(c);
        return nullptr;
    }
    xcb_flush(c);
    return std::unique_ptr<ServerAnimatedCursor>(new ServerAnimatedCursor(c, animated));
}

ServerAnimatedCursor::~ServerAnimatedCursor() {
    xcb_free_cursor(connectionOf(connection_), cursor_);
    xcb_flush(connectionOf(connection_));
}

void ServerAnimatedCursor::showOn(QWidget& window) const {
    xcb_connection_t* c = connectionOf(connection_);
    // winId gives the widget's native X window and creates one if the widget has none yet.
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_change_window_attributes(c, id, XCB_CW_CURSOR, &cursor_);
    xcb_flush(c);
}

} // namespace platform
