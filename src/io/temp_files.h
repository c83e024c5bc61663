#pragma once

#include <filesystem>

namespace pfg {

// Every file we write first goes to a temporary file beside its target:
// hidden, named ".<target name>.<8 letters>.tmp", and locked by its writer for
// as long as the writer lives. A run that is killed cannot remove its
// temporary file, but the lock dies with it, which is how a later writer tells
// a leftover from a file another live process is still writing.

// Creates and locks a new temporary file for target in target's folder and
// returns its descriptor (readable and writable; permission bits 0666 less the
// umask), with its path in tempPath. Returns -1 with errno set on failure.
int CreateLockedTempFile(const std::filesystem::path& target, std::filesystem::path& tempPath);

// Removes the temporary files in folder whose writers are gone. Never raises:
// a leftover that cannot be removed now is tried again by the next writer.
void RemoveStaleTempFiles(const std::filesystem::path& folder) noexcept;

// Makes a rename or creation in folder durable. Failures are not reported:
// the rename itself has already happened and cannot be undone.
void SyncFolder(const std::filesystem::path& folder) noexcept;

}  // namespace pfg
