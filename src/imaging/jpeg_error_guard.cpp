/*
 * Routes libjpeg's fatal errors, and the warnings that mean damaged data, into a longjmp back to
 * CallWithJpegJump. JpegGuarded turns its false result into a thrown Error carrying the library's
 * text. That text is formatted into the manager before the jump, while libjpeg's frames still
 * exist.
 */
#include "imaging/jpeg_error_guard.h"

#include <string>

#include "io/error.h"

namespace pfg {
namespace {

void ExitWithJump(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

bool IsDamageWarning(int code) {
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE;
}

void EmitMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning; anything above is trace output we do not want.
    if (level != -1) return;
    // A truncated file, a marker hit inside entropy data or a bad Huffman code is raised as a
    // failure rather than counted as a warning.
    if (IsDamageWarning(cinfo->err->msg_code)) ExitWithJump(cinfo);
    ++cinfo->err->num_warnings;
}

}  // namespace

jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager) {
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = ExitWithJump;
    err->emit_message = EmitMessage;
    return err;
}

bool CallWithJpegJump(JpegErrorManager& manager, void (*body)(void*), void* context) {
    // setjmp returns nonzero only when ExitWithJump jumps back here, after body has been abandoned
    // part way.
    if (setjmp(manager.jump) != 0) return false;
    body(context);
    return true;
}

void ThrowJpegError(const JpegErrorManager& manager, std::string_view sourceName) {
    throw Error(ErrorKind::Format, std::string(sourceName) + ": " + manager.message);
}

}  // namespace pfg
