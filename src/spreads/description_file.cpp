#include "spreads/description_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "document/error.h"
#include "psd/windows1252.h"

namespace pfg {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Line(std::string_view utf8) { return EncodeWindows1252(utf8, utf8.size()) + "\r\n"; }

[[noreturn]] void RaiseWriteError(const std::filesystem::path& file, int error) {
    throw Error(ErrorKind::Io, file.string() + ": cannot write the description file: " + std::strerror(error));
}

}  // namespace

std::string DescriptionFileBytes(std::string_view leftStem, std::string_view rightStem,
                                 std::string_view backgroundFileName) {
    const std::string_view backgroundStem = backgroundFileName.size() <= 4
                                                ? std::string_view{}
                                                : backgroundFileName.substr(0, backgroundFileName.size() - 4);
    return Line(leftStem) + Line(rightStem) + Line(backgroundStem);
}

void WriteDescriptionFile(const std::filesystem::path& file, std::string_view leftStem, std::string_view rightStem,
                          std::string_view backgroundFileName) {
    const std::string bytes = DescriptionFileBytes(leftStem, rightStem, backgroundFileName);
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out) RaiseWriteError(file, errno);
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() || std::fflush(out.get()) != 0) {
        RaiseWriteError(file, errno);
    }
    // fclose reports write-back failures (a full disk) that fflush may not.
    if (std::fclose(out.release()) != 0) RaiseWriteError(file, errno);
}

}  // namespace pfg
