#pragma once

#include <csetjmp>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>

namespace pfg {

// libjpeg reports failures by calling error_exit, which must not return. We
// longjmp back to the guarded call and turn the library's own text into an
// Error there. Only C frames and trivially destructible locals may lie between
// a Guard call and libjpeg, so no C++ object is skipped by the jump.
struct JpegErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// Installs the manager on a libjpeg object (before jpeg_create_*).
jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager);

// Throws Error(Format, "<sourceName>: <libjpeg message>").
[[noreturn]] void ThrowJpegError(const JpegErrorManager& manager, std::string_view sourceName);

// Calls body(context) with the manager's jump buffer set in a frame of its own,
// so no caller variable lives across setjmp. False when libjpeg failed.
bool CallWithJpegJump(JpegErrorManager& manager, void (*body)(void*), void* context);

// Runs the body (libjpeg calls only; no locals with destructors, which a jump
// would skip) and raises the library's failure as an Error naming the source.
template <class Body>
void JpegGuarded(JpegErrorManager& manager, std::string_view sourceName, Body&& body) {
    using Callable = std::remove_reference_t<Body>;
    auto thunk = [](void* context) { (*static_cast<Callable*>(context))(); };
    if (!CallWithJpegJump(manager, thunk, &body)) ThrowJpegError(manager, sourceName);
}

}  // namespace pfg
