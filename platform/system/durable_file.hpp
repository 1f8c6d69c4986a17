#pragma once
// Files that survive a crash or a power cut: written beside the old one, flushed, renamed over it
// and the folder flushed, so a reader finds the old content or the new one, never a mix.
#include <filesystem>
#include <string>

namespace DurableFile {
/// Replaces `file` with `data` (making its folder if needed). False with `error` set (the reason
/// from the system) when it could not be written; the old file is then untouched.
bool Write(const std::filesystem::path& file, const std::string& data, std::string& error);
/// The same, and the file it replaces (when there is one) becomes `previous`, in the same durable
/// way: at every moment `file` holds the old content or the new one, and `previous` the content
/// before that.
bool WriteKeepingPrevious(const std::filesystem::path& file, const std::string& data,
                          const std::filesystem::path& previous, std::string& error);
/// Removes the temporary files that writers of `file` left when they were killed mid-write
/// (those of processes still running are left alone). Returns how many were removed.
int RemoveAbandonedTemporaries(const std::filesystem::path& file);
/// Removes the file and flushes its folder. True if it was there.
bool Remove(const std::filesystem::path& file);
/// Called after every write or removal that reached the disk (main thread; nullptr: none).
/// Where the disk is a copy in memory of a browser's storage, this copies it back.
void SetAfterChange(void (*hook)());
/// The current UTC time as "20261223-114500", for names of files set aside.
std::string Timestamp();
}  // namespace DurableFile
